// mline._core.run_board: mline board FILE from Python: the board read and its lines run as
// the command line runs them (commands/board_command), their records in the command line's
// JSON (output/board_view), with the stackup and each signal layer's line as values.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <stdexcept>

#include "board_binding.hpp"
#include "engine/inputs/number_text.hpp"
#include "run_request.hpp"
#include "tools/mline/commands/board_command.hpp"
#include "tools/mline/output/board_view.hpp"

namespace py = pybind11;

namespace mline::python {

namespace {

// Each value within its input's rule, as the command line reads it.
void check_values(const char* name, input_id i, const std::vector<double>& values) {
    const input_traits& t = traits_of(i);
    // An empty list would pass the loop below without complaint, so it is refused here.
    if (values.empty()) throw std::invalid_argument(std::string(name) + ": no values");
    for (double x : values)
        if (const char* need = broken_rule(t.rule, x))
            throw std::invalid_argument(std::string(name) + " " + shortest(x) + ": " + t.what +
                                        " " + need);
}

// There is no default case, so a compiler can warn when a new kind is not handled; the return
// after the switch serves values outside the enumerators.
const char* kind_name(board_layer_kind k) {
    switch (k) {
    case board_layer_kind::mask:
        return "mask";
    case board_layer_kind::copper:
        return "copper";
    case board_layer_kind::dielectric:
        return "dielectric";
    }
    return "";
}

py::list layers_of(const board_stackup& b) {
    py::list out;
    for (const board_layer& l : b.layers) {
        py::dict d;
        d["name"] = l.name;
        d["kind"] = kind_name(l.kind);
        d["type"] = l.type;
        d["thickness_m"] = l.thickness.m;
        d["material"] = l.material;
        // Copper has no er and tand keys at all, so a reader must look at kind before asking for
        // them.
        if (l.kind != board_layer_kind::copper) d["er"] = l.er, d["tand"] = l.tand;
        out.append(d);
    }
    return out;
}

// Lines name their layers by index into r.board.layers, so the lines and the board have to come
// from the same result.
py::list lines_of(const board_result& r) {
    py::list out;
    // The test is on the optional and not on the index, since layer 0 is a valid plane; an absent
    // plane becomes None.
    const auto name = [&](std::optional<std::size_t> k) -> py::object {
        if (!k) return py::none();
        return py::str(r.board.layers[*k].name);
    };
    for (const board_line& l : r.lines) {
        py::dict d;
        d["layer"] = r.board.layers[l.layer].name;
        d["line"] = line_description(l);
        d["outer"] = l.outer;
        d["plane_above"] = name(l.plane_above);
        d["plane_below"] = name(l.plane_below);
        d["h_m"] = l.h.m;
        // An outer line lacks this key, whereas mask below is present for each line and None where
        // there is no mask.
        if (!l.outer) d["h_above_m"] = l.h_above.m;
        d["t_m"] = l.t.m;
        d["er"] = l.er;
        d["tand"] = l.tand;
        if (l.mask) {
            py::dict m;
            m["t_m"] = l.mask->t.m;
            m["er"] = l.mask->er;
            m["tand"] = l.mask->tand;
            d["mask"] = m;
        } else {
            d["mask"] = py::none();
        }
        out.append(d);
    }
    return out;
}

// Works in three steps: the arguments are checked and copied into a request, the engine runs
// without the GIL, and the Python objects are built once the GIL is held again. An argument left
// as None keeps the request's default.
py::tuple run_board_of(const std::string& file, const std::vector<std::string>& planes,
                       std::optional<std::vector<double>> z0,
                       std::optional<std::vector<double>> zdiff,
                       std::optional<std::vector<double>> s, std::optional<double> f, bool field,
                       std::optional<std::string> accuracy, unsigned threads) {
    board_request q;
    q.file = file;
    q.planes = planes;
    if (z0) check_values("z0", input_id::z0, *z0), q.z0 = *z0;
    if (zdiff) check_values("zdiff", input_id::zdiff, *zdiff), q.zdiff = *zdiff;
    if (s) check_values("s", input_id::s, *s), q.s = *s;
    if (f) {
        check_values("f", input_id::f, {*f});
        // The request takes the frequency as text with its unit, so the number checked above is
        // written out again.
        q.f = shortest(*f) + "Hz";
    }
    q.field = field;
    if (accuracy) {
        // Refused, not ignored, so that a caller does not believe the accuracy took effect.
        if (!field) throw std::invalid_argument("accuracy: needs solver field");
        q.accuracy = *accuracy;
    }
    q.format = output_format::json;
    q.threads = std::max(1u, threads);
    // These outlive the block below: they are filled without the GIL and read after it is taken
    // back, so they hold plain C++ values only.
    std::vector<std::string> said;
    std::variant<board_result, run_failure> result;
    std::string text;
    {
        // Until the block ends no Python object may be touched; the warning callback only appends
        // to a std::string list. If the engine throws, unwinding takes the GIL back.
        py::gil_scoped_release release;
        run_warnings warn([&said](const std::string& t) { said.push_back(t); });
        result = run_board(q, warn);
        if (auto* b = std::get_if<board_result>(&result)) text = board_view(*b, q);
        // Finished inside the block, so that anything still reported is in said before the notes
        // are made.
        warn.finish();
    }
    // Thrown with the GIL held again; pybind11 raises it as ValueError. The warnings gathered so
    // far are dropped with it.
    if (auto* e = std::get_if<run_failure>(&result))
        throw std::invalid_argument(in_python_words(e->message));
    std::vector<std::string> notes;
    for (const std::string& n : said)
        notes.push_back(in_python_words(n));
    const board_result& b = std::get<board_result>(result);
    return py::make_tuple(py::bytes(text), layers_of(b.board), lines_of(b), notes);
}

} // namespace

// No argument has a default, so the Python caller passes all nine, with None for those not given.
void add_board(py::module_& m) {
    m.def("run_board", &run_board_of, py::arg("file"), py::arg("planes"), py::arg("z0"),
          py::arg("zdiff"), py::arg("s"), py::arg("f"), py::arg("field"), py::arg("accuracy"),
          py::arg("threads"),
          "mline board FILE: (JSON records, the stackup's layers, the signal layers' lines, "
          "warnings).");
}

} // namespace mline::python
