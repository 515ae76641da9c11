// A call's broadcast points as one run of the engine: each input's unique values are its
// list, the run's combinations their product, and each point takes the row of its
// combination (the first point of a combination gets it, the others copy it).
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run_request.hpp"

namespace mline::python {

// The unique values of each point's input, and each point's index among them: none kept
// for one value (every point's is 0) or for increasing values (point p's is p).
struct unique_values {
    std::vector<double> values;
    std::vector<std::size_t> index;
    bool identity = false;
    std::size_t operator[](std::size_t p) const {
        return identity ? p : index.empty() ? 0 : index[p];
    }
};

unique_values unique_of(const double* x, std::size_t n);

struct broadcast_run {
    py_run run;
    std::size_t points = 0;
    std::vector<std::string> names; // the numeric arguments given
    std::vector<unique_values> uniques;
    std::vector<std::size_t> counts; // the unique values of each
};

// The request of a call: its numeric inputs (name: (values, text)) and words.
py_request request_of(const std::string& command, const pybind11::dict& inputs,
                      const pybind11::dict& words, bool mixed_mode, unsigned threads);

// The checked run of the points; each input is one value or one per point.
broadcast_run broadcast_run_of(const std::string& command, const pybind11::dict& inputs,
                               const pybind11::dict& words, std::size_t points, unsigned threads);

// Each combination's first point (-1: no point has it; empty: combination p is point p),
// and the other points of each combination with the point they copy.
struct point_map {
    std::vector<std::int64_t> first;
    std::vector<std::pair<std::size_t, std::size_t>> copies; // (point, from point)
    std::size_t point_of(std::size_t combination) const {
        return first.empty() ? combination : static_cast<std::size_t>(first[combination]);
    }
    bool has(std::size_t combination) const { return first.empty() || first[combination] >= 0; }
};

// The map, or none when the combinations are many more than the points (inputs that vary
// together: a run per point does less).
std::optional<point_map> map_points(const broadcast_run& b);

} // namespace mline::python
