// mline._core.Section and the functions that make one (see section_binding.cpp).
#pragma once

#include <pybind11/pybind11.h>

#include <functional>
#include <optional>
#include <string>

#include "fields/field_solution.hpp"

#include "run_request.hpp"

namespace mline::python {

// The request of an analyze call's inputs and words, with the threads.
using request_maker =
    std::function<py_request(const pybind11::dict&, const pybind11::dict&, unsigned)>;

// The field solver's options of an accuracy's name (the default without one) on the threads
// (at least one); a bad name is std::invalid_argument in Python's words.
fields::solve_options solve_options_of(std::optional<std::string> accuracy, unsigned threads);

void add_section(pybind11::module_& m, request_maker make_request);

} // namespace mline::python
