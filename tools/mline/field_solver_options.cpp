/*
 * Declares the field solver's command-line options and turns what the user typed into run
 * settings. One table drives both steps: add_field_solver_options registers a CLI option per row
 * and keeps its handle and text in field_option_texts; after parsing, field_solver_settings reads
 * those same slots, checks each value alone, then the combinations, and fills s.field. The first
 * problem found ends the work as a run_failure. The solver kind and s.line must already be set in
 * the settings, since the checks read both.
 */
#include "tools/mline/field_solver_options.hpp"

#include <CLI/CLI.hpp>

#include "tools/mline/commands.hpp"
#include "tools/mline/sweep.hpp"

namespace mline {

namespace {

// The kind does double duty: it picks the unit in the help and how the parser reads the text, and
// any kind but plain also requires a value above zero.
struct field_option_spec {
    const char* option;
    quantity_kind kind;
    const char* help;
};

// In the order of field_option.
constexpr field_option_spec specs[] = {
    {"--mask-t", quantity_kind::length, "field solver: solder mask thickness over the substrate"},
    {"--mask-t-trace", quantity_kind::length,
     "field solver: solder mask thickness over the strips (default --mask-t)"},
    {"--mask-er", quantity_kind::plain, "field solver: solder mask permittivity (default 3.5)"},
    {"--mask-tand", quantity_kind::plain, "field solver: solder mask loss tangent (default 0)"},
    {"--cover-h", quantity_kind::length,
     "field solver: a dielectric layer over the substrate burying the strip"},
    {"--cover-er", quantity_kind::plain, "field solver: cover permittivity (default --er)"},
    {"--cover-tand", quantity_kind::plain, "field solver: cover loss tangent (default --tand)"},
    {"--w-top", quantity_kind::length, "field solver: the strip's top width (a trapezoid)"},
    {"--etch-angle", quantity_kind::angle,
     "field solver: the angle of the strip's sides to its base (a trapezoid)"},
    {"--enclosure", quantity_kind::length,
     "field solver: side walls and a lid at this distance from the conductors"},
    {"--accuracy", quantity_kind::plain,
     "field solver: the relative accuracy of C and L (default 0.001)"},
};
// Rows are found by casting between an index and a field_option, so this catches a missing or
// extra row but not two rows swapped.
static_assert(std::size(specs) == field_option_count);

// Status 2 marks a command line that cannot be accepted, as opposed to the 1 that destination
// gives for a failed write.
run_failure bad(std::string message) {
    return run_failure{std::move(message), 2};
}

} // namespace

void add_field_solver_options(CLI::App& app, field_option_texts& t) {
    for (std::size_t i = 0; i < field_option_count; ++i) {
        const field_option_spec& s = specs[i];
        std::string help = s.help;
        const char* unit = base_unit_name(s.kind);
        if (*unit) help += std::string(" [") + unit + "]";
        // CLI11 keeps a reference to t.text[i] and fills it while parsing, so t must stay alive
        // and in place until then.
        t.option[i] = app.add_option(s.option, t.text[i], help);
        t.option[i]->type_name(s.kind == quantity_kind::plain ? "NUMBER" : "VALUE");
    }
}

std::optional<run_failure> field_solver_settings(const CLI::App& app, const field_option_texts& t,
                                                 run_settings& s) {
    std::array<std::optional<double>, field_option_count> v{};
    for (std::size_t i = 0; i < field_option_count; ++i) {
        // An option not typed leaves its slot in v empty, which is how given() later tells a typed
        // value from a default.
        if (!t.option[i] || t.option[i]->count() == 0) continue;
        const std::string name = specs[i].option;
        if (s.solver != solver_kind::field) return bad(name + ": needs --solver field");
        auto parsed = parse_sweep(t.text[i], specs[i].kind, {specs[i].option});
        if (auto* e = std::get_if<parse_error>(&parsed))
            return bad(name + " " + t.text[i] + ": " + e->message);
        const std::vector<double>& values = std::get<sweep_values>(parsed).values;
        // The sweep parser can yield several values, but each of these settings holds a single
        // number.
        if (values.size() != 1) return bad(name + " " + t.text[i] + ": takes one value");
        const double x = values.front();
        const bool ratio = specs[i].kind == quantity_kind::plain;
        const field_option o = static_cast<field_option>(i);
        const bool permittivity = o == field_option::mask_er || o == field_option::cover_er;
        const bool tangent = o == field_option::mask_tand || o == field_option::cover_tand;
        // The range checks are written as negated comparisons so that a NaN, which fails every one
        // of them, is refused too.
        if (permittivity && !(x >= 1)) return bad(name + " " + t.text[i] + ": must be at least 1");
        if (tangent && !(x >= 0)) return bad(name + " " + t.text[i] + ": must not be negative");
        if (!ratio && !(x > 0)) return bad(name + " " + t.text[i] + ": must be greater than zero");
        if (o == field_option::accuracy && !(x >= 1e-6 && x <= 0.1))
            return bad(name + " " + t.text[i] + ": must lie between 1e-6 and 0.1");
        v[i] = x;
    }
    auto given = [&](field_option o) { return v[static_cast<std::size_t>(o)].has_value(); };
    auto value = [&](field_option o, double fallback) {
        return v[static_cast<std::size_t>(o)].value_or(fallback);
    };
    fields::field_options& f = s.field;
    const bool buried = lines::is_stripline(s.line->type);
    if (buried && given(field_option::mask_t))
        return bad("--mask-t: --line " + std::string(s.line->name) + " has no surface to coat");
    if (buried && given(field_option::cover_h))
        return bad("--cover-h: --line " + std::string(s.line->name) + " is already buried");
    if (given(field_option::mask_t_trace) || given(field_option::mask_er) ||
        given(field_option::mask_tand)) {
        if (!given(field_option::mask_t))
            return bad("--mask-er, --mask-tand, --mask-t-trace: need --mask-t");
    }
    // With --mask-t alone, the coating gets a trace thickness of 0, a permittivity of 3.5 and a
    // loss tangent of 0.
    if (given(field_option::mask_t)) {
        f.mask =
            fields::coating{value(field_option::mask_t, 0),
                            value(field_option::mask_t_trace, 0),
                            {value(field_option::mask_er, 3.5), value(field_option::mask_tand, 0)}};
    }
    if ((given(field_option::cover_er) || given(field_option::cover_tand)) &&
        !given(field_option::cover_h))
        return bad("--cover-er, --cover-tand: need --cover-h");
    if (given(field_option::cover_h)) {
        // The cover's material defaults to the substrate's at each point: a negative
        // permittivity here stands for "as the substrate".
        f.cover = fields::cover_layer{
            value(field_option::cover_h, 0),
            {value(field_option::cover_er, -1), value(field_option::cover_tand, -1)}};
    }
    // Each of these is written only when typed, so otherwise f keeps what it held; the fallbacks
    // passed here are never reached.
    if (given(field_option::w_top)) f.top_width_m = value(field_option::w_top, 0);
    if (given(field_option::etch_angle)) f.etch_angle_deg = value(field_option::etch_angle, 90);
    if (given(field_option::enclosure)) f.enclosure_m = value(field_option::enclosure, 0);
    if (given(field_option::accuracy)) f.solver.accuracy = value(field_option::accuracy, 1e-3);
    // A field solve runs with no dispersion model unless --dispersion was typed. The lookup
    // returns null for a command without that option, which counts as not typed.
    if (s.solver == solver_kind::field) {
        const CLI::Option* d = app.get_option_no_throw("--dispersion");
        if (!d || d->count() == 0) s.options.dispersion = lines::dispersion_model::none;
    }
    return std::nullopt;
}

} // namespace mline
