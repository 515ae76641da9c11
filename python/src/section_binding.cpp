// mline._core.Section: the cross-section that mline.CrossSection solves, with the GIL
// released while it solves and while its values are taken.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <memory>

#include "cross_section.hpp"
#include "engine/inputs/number_text.hpp"
#include "section_binding.hpp"
#include "tools/mline/cli/field_solver_options.hpp"

namespace py = pybind11;

namespace mline::python {

namespace {

using array = py::array_t<double>;

// Per frequency a vector or a matrix, as (frequency, row[, column]).
struct stacked {
    array values;
    // Write cursor into the buffer of values. It only moves forward, so numbers must arrive by
    // frequency, then row, then column. Copies share the same numpy array, so the pointer survives
    // a vector of these growing.
    double* at;
    // Zero cols asks for a two-dimensional array: (3, 2, 2) gives 12 numbers, (3, 2, 0) an array
    // of shape (3, 2). The cursor is set from values, so values must stay declared first.
    stacked(std::size_t nf, Eigen::Index rows, Eigen::Index cols)
        : values(cols ? array({nf, static_cast<std::size_t>(rows), static_cast<std::size_t>(cols)})
                      : array({nf, static_cast<std::size_t>(rows)})),
          at(values.mutable_data()) {}
    // Goes row by row because numpy's default layout is row-major while Eigen stores by column. A
    // vector converts to a one-column matrix and so fills one row of a two-dimensional array.
    void put(const Eigen::MatrixXd& x) {
        for (Eigen::Index i = 0; i < x.rows(); ++i)
            for (Eigen::Index j = 0; j < x.cols(); ++j)
                *at++ = x(i, j);
    }
};

// The line's own modes as arrays (frequency, mode).
py::dict line_modes(const std::vector<section_values>& v) {
    // Needs at least one frequency. The first one's mode count sizes the arrays and bounds the
    // loop for all of them.
    const int modes = v.front().line.mode_count;
    // Same order as per_mode below; the two are paired by index, so a new quantity goes into both
    // at the same place.
    const char* names[] = {
        "z0_ohm", "eeff", "z0_static_ohm", "eeff_static", "alpha_c_np_per_m", "alpha_d_np_per_m"};
    std::vector<stacked> out;
    for (std::size_t k = 0; k < std::size(names); ++k)
        out.emplace_back(v.size(), modes, 0);
    for (const section_values& x : v)
        for (int m = 0; m < modes; ++m) {
            const lines::mode_values& mv = x.line.modes[static_cast<std::size_t>(m)];
            const double per_mode[] = {mv.z0_ohm,           mv.eeff,
                                       mv.z0_static_ohm,    mv.eeff_static,
                                       mv.alpha_c_np_per_m, mv.alpha_d_np_per_m};
            // Each array gets one number per pass, which lays it out as (frequency, mode).
            for (std::size_t k = 0; k < std::size(names); ++k)
                *out[k].at++ = per_mode[k];
        }
    py::dict d;
    for (std::size_t k = 0; k < std::size(names); ++k)
        d[names[k]] = out[k].values;
    return d;
}

// The values at each frequency as arrays, and the range notes said along the way.
py::tuple values_at(const solved_section& s, const std::vector<double>& f) {
    std::vector<section_values> v(f.size());
    std::vector<std::string> notes;
    {
        // Nothing in this block touches a Python object: results and notes gather in C++
        // containers. The lock is back at the closing brace, before the dict and arrays are made.
        py::gil_scoped_release release;
        for (std::size_t k = 0; k < f.size(); ++k) {
            v[k] = s.at(f[k]);
            // A note that several frequencies raise is kept once, in the order first met.
            for (std::string& n : s.notes_at(f[k]))
                if (std::find(notes.begin(), notes.end(), n) == notes.end())
                    notes.push_back(std::move(n));
        }
    }
    // Taken from the solution and not from the results, so an empty frequency list still gives
    // arrays of the right shape, such as (0, n, n).
    const Eigen::Index n = static_cast<Eigen::Index>(s.solution().signal_names().size());
    py::dict d;
    // The member pointer picks which matrix of section_values to stack; the dict key is given
    // beside it.
    auto matrices = [&](const char* name, Eigen::MatrixXd section_values::*member) {
        stacked out(f.size(), n, n);
        for (const section_values& x : v)
            out.put(x.*member);
        d[name] = out.values;
    };
    auto vectors = [&](const char* name, Eigen::VectorXd section_values::*member) {
        stacked out(f.size(), n, 0);
        for (const section_values& x : v)
            out.put(x.*member);
        d[name] = out.values;
    };
    matrices("c", &section_values::c);
    matrices("l", &section_values::l);
    matrices("r", &section_values::r);
    matrices("g", &section_values::g);
    matrices("voltages", &section_values::voltages);
    matrices("zc", &section_values::zc);
    vectors("eeff", &section_values::eeff);
    vectors("z", &section_values::z);
    vectors("loss_conductor_db_per_m", &section_values::loss_conductor_db_per_m);
    vectors("loss_dielectric_db_per_m", &section_values::loss_dielectric_db_per_m);
    // Differential and common impedances are given for exactly two signals, with shape (frequency,
    // 1).
    if (n == 2) {
        stacked diff(f.size(), 1, 0), common(f.size(), 1, 0);
        for (const section_values& x : v)
            *diff.at++ = x.z_diff, *common.at++ = x.z_common;
        d["z_diff"] = diff.values;
        d["z_common"] = common.values;
    }
    // The empty test guards line_modes, which reads the first element; with no frequencies the
    // "line" key is left out.
    if (s.from_line() && !v.empty()) d["line"] = line_modes(v);
    return py::make_tuple(d, notes);
}

} // namespace

// Runs the accuracy word through the same field_solver_settings that make_run uses, on inputs
// holding just their fallbacks, so the word is read and refused alike for a stackup and a line.
fields::solve_options solve_options_of(std::optional<std::string> accuracy, unsigned threads) {
    run_inputs in;
    for (std::size_t k = 0; k < input_count; ++k)
        in.values[k] = {traits_of(static_cast<input_id>(k)).fallback};
    run_settings s;
    s.solver = solver_kind::field;
    field_solver_words w;
    w.accuracy = std::move(accuracy);
    if (auto f = field_solver_settings(w, in, s))
        throw std::invalid_argument(in_python_words(f->message));
    // Set after field_solver_settings so the caller's count is the one that stands; 0 becomes 1.
    s.field.solver.threads = std::max(1u, threads);
    return s.field.solver;
}

void add_section(py::module_& m, request_maker make_request) {
    py::class_<solved_section>(m, "Section")
        .def_property_readonly("names",
                               [](const solved_section& s) { return s.solution().signal_names(); })
        .def_property_readonly(
            "error_estimate", [](const solved_section& s) { return s.solution().error_estimate(); })
        .def_property_readonly(
            "loss_error_estimate",
            [](const solved_section& s) { return s.solution().loss_error_estimate(); })
        .def_property_readonly("unknowns",
                               [](const solved_section& s) { return s.solution().unknowns(); })
        .def_property_readonly("from_line", &solved_section::from_line)
        .def("at", &values_at, py::arg("f"),
             "The values at the frequencies: a dict of arrays, and the range notes.")
        .def("picture", &solved_section::picture);
    m.def(
        "stackup_section",
        [](const std::string& text, const std::string& name, std::optional<std::string> accuracy,
           unsigned threads, const std::vector<std::string>& sets) {
            const fields::solve_options o = solve_options_of(std::move(accuracy), threads);
            // The arguments are already C++ values here, so solving needs no lock. If the
            // constructor throws, unwinding takes the lock back before pybind11 turns the
            // exception into a Python one.
            py::gil_scoped_release release;
            return std::make_unique<solved_section>(text, name, o, sets);
        },
        py::arg("text"), py::arg("name"), py::arg("accuracy"), py::arg("threads"),
        py::arg("sets") = std::vector<std::string>{},
        "The solved cross-section of a stackup TOML text.");
    // make_request is captured by value because the bound function outlives this call.
    m.def(
        "line_section",
        [make_request](const py::dict& inputs, const py::dict& words, unsigned threads) {
            py_run run;
            make_run(make_request(inputs, words, threads), run);
            // make_run accepts lists of values, but a section is solved for one point, so two
            // values of one argument are refused here.
            if (run.in.combination_count() != 1)
                throw std::invalid_argument("a cross-section takes one value of each argument");
            // Declared outside the block so the solved section outlives it: make_tuple creates
            // Python objects and must run with the lock held again.
            std::unique_ptr<solved_section> made;
            {
                py::gil_scoped_release release;
                made = std::make_unique<solved_section>(run);
            }
            return py::make_tuple(std::move(made), run.notes);
        },
        py::arg("inputs"), py::arg("words"), py::arg("threads"),
        "The solved cross-section of a line type's arguments, as analyze solves it, and the "
        "notes of its inputs.");
    m.def("check_stackup", &check_stackup_text, py::arg("text"), py::arg("name"),
          "Reads a stackup TOML text, raising ValueError for what the file reader refuses.");
}

} // namespace mline::python
