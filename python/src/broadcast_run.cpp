/*
 * Packs the argument arrays of many points into one run over the product of their distinct values,
 * and works out which combination belongs to which point. Each array is reduced to ascending
 * values and an index per point; the values move into the request, and the indices stay behind for
 * the mapping. The mapping needs the run's own input order, so it comes after the run is made.
 * Streaming the rows is left to the caller.
 */
#include "broadcast_run.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace py = pybind11;

namespace mline::python {

// Tries the cheap cases first and sorts only unordered input: 3, 1, 3 gives values 1, 3 and index
// 1, 0, 1. An empty input ends in the identity case without values.
unique_values unique_of(const double* x, std::size_t n) {
    unique_values u;
    if (n == 1) {
        u.values = {x[0]};
        return u;
    }
    // Searches for a neighbour that does not rise; finding none proves the values strictly
    // increasing. For 1, 2, 2 it stops at the first 2.
    if (std::adjacent_find(x, x + n, std::greater_equal<double>()) == x + n) {
        u.values.assign(x, x + n); // a linspace, say: increasing
        u.identity = true;
        return u;
    }
    u.index.resize(n);
    // Equal values are neighbours here, so comparing with the last one kept is enough: 5, 5, 7
    // gives index 0, 0, 1.
    if (std::is_sorted(x, x + n)) { // one pass
        for (std::size_t p = 0; p < n; ++p) {
            if (u.values.empty() || u.values.back() != x[p]) u.values.push_back(x[p]);
            u.index[p] = u.values.size() - 1;
        }
        return u;
    }
    u.values.assign(x, x + n);
    std::sort(u.values.begin(), u.values.end());
    u.values.erase(std::unique(u.values.begin(), u.values.end()), u.values.end());
    for (std::size_t p = 0; p < n; ++p)
        u.index[p] = static_cast<std::size_t>(
            std::lower_bound(u.values.begin(), u.values.end(), x[p]) - u.values.begin());
    return u;
}

// A command other than synthesize or sparams is taken as analyze.
py_request request_of(const std::string& command, const py::dict& inputs, const py::dict& words,
                      bool mixed_mode, unsigned threads) {
    py_request r;
    r.command = command == "synthesize" ? py_command::synthesize
                : command == "sparams"  ? py_command::sparams
                                        : py_command::analyze;
    for (auto [key, value] : inputs) {
        auto t = value.cast<py::tuple>();
        r.inputs.emplace_back(key.cast<std::string>(),
                              py_input{t[0].cast<std::vector<double>>(), t[1].cast<std::string>()});
    }
    for (auto [key, value] : words)
        r.words[key.cast<std::string>()] = value.cast<std::string>();
    r.mixed_mode = mixed_mode;
    r.threads = std::max(1u, threads);
    return r;
}

broadcast_run broadcast_run_of(const std::string& command, const py::dict& inputs,
                               const py::dict& words, std::size_t points, unsigned threads) {
    broadcast_run b;
    b.points = points;
    std::vector<std::string> texts;
    for (auto [key, value] : inputs) {
        auto t = value.cast<py::tuple>();
        // Converts to contiguous doubles where needed; the array must stay alive while unique_of
        // reads its data.
        auto a = t[0].cast<py::array_t<double, py::array::c_style | py::array::forcecast>>();
        // One value stands for every point's.
        if (static_cast<std::size_t>(a.size()) != points && a.size() != 1)
            throw std::invalid_argument(key.cast<std::string>() + ": not broadcast");
        b.uniques.push_back(unique_of(a.data(), static_cast<std::size_t>(a.size())));
        b.names.push_back(key.cast<std::string>());
        texts.push_back(t[1].cast<std::string>());
    }
    // Made without inputs, since they are added below with their unique values in place of one
    // value per point.
    py_request request = request_of(command, {}, words, false, threads);
    for (std::size_t k = 0; k < b.names.size(); ++k) {
        // Counted before the values are moved away; the index and identity flag that map_points
        // needs remain.
        b.counts.push_back(b.uniques[k].values.size());
        request.inputs.emplace_back(b.names[k], py_input{std::move(b.uniques[k].values), texts[k]});
    }
    make_run(request, b.run);
    // The indices are valid only if the run kept each list at its length, so a changed length is
    // refused.
    for (std::size_t k = 0; k < b.names.size(); ++k)
        if (b.run.in.values_of(*input_of_python_name(b.names[k])).size() != b.counts[k])
            throw std::invalid_argument(b.names[k] + ": cannot be an array with these arguments");
    return b;
}

std::optional<point_map> map_points(const broadcast_run& b) {
    const run_inputs& in = b.run.in;
    const std::size_t combinations = in.combination_count();
    // The limit is 66536 combinations for 1000 points and 2000000 for a million. Two inputs of
    // 1000 values varying together make a million combinations for 1000 points, which returns
    // none.
    if (combinations == 0 || combinations > std::max<std::size_t>(2 * b.points, b.points + 65536))
        return std::nullopt;
    point_map m;
    // Point p is combination p where one input of increasing values is all that varies.
    std::size_t swept = 0;
    bool identity = combinations == b.points;
    for (std::size_t k = 0; k < b.names.size(); ++k)
        if (b.counts[k] > 1) ++swept, identity = identity && b.uniques[k].identity;
    // An empty first means that combination p is point p, which saves both tables.
    if (identity && swept <= 1) return m;
    // The combination of each point: the inputs in in.order, the first outermost.
    m.first.assign(combinations, -1);
    // An input's stride is the product of the list sizes after it in in.order. Sizes 2, 3, 4 give
    // strides 12, 4, 1, so indices 1, 2, 3 make combination 12 + 8 + 3 = 23, the last of 24.
    std::vector<std::size_t> stride(b.names.size());
    for (std::size_t k = 0; k < b.names.size(); ++k) {
        std::size_t s = 1;
        bool after = false;
        const input_id mine = *input_of_python_name(b.names[k]);
        for (input_id i : in.order) {
            if (after) s *= in.values_of(i).size();
            if (i == mine) after = true;
        }
        stride[k] = s;
    }
    for (std::size_t p = 0; p < b.points; ++p) {
        std::size_t c = 0;
        for (std::size_t k = 0; k < b.names.size(); ++k)
            c += b.uniques[k][p] * stride[k];
        // The lowest point of a combination receives the row and later ones copy from it, so no
        // copy depends on another copy.
        if (m.first[c] < 0)
            m.first[c] = static_cast<std::int64_t>(p);
        else
            m.copies.emplace_back(p, static_cast<std::size_t>(m.first[c]));
    }
    return m;
}

} // namespace mline::python
