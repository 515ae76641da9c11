#include "tools/mline/cli/field_solver_options.hpp"

#include <CLI/CLI.hpp>

#include "engine/inputs/sweep.hpp"
#include "engine/run_settings.hpp"

namespace mline {

namespace {

struct field_option_entry {
    const char* option;
    quantity_kind kind;
    const char* help;
};

// In the order of field_option.
constexpr field_option_entry field_option_table[] = {
    {"--accuracy", quantity_kind::plain,
     "field solver: the relative accuracy of C and L (default 0.001)"},
};
static_assert(std::size(field_option_table) == field_option_count);

} // namespace

void add_field_solver_options(CLI::App& app, field_option_texts& t) {
    for (std::size_t i = 0; i < field_option_count; ++i) {
        const field_option_entry& s = field_option_table[i];
        std::string help = s.help;
        const char* unit = base_unit_name(s.kind);
        if (*unit) help += std::string(" [") + unit + "]";
        t.option[i] = app.add_option(s.option, t.text[i], help);
        t.option[i]->type_name(s.kind == quantity_kind::plain ? "NUMBER" : "VALUE");
    }
}

std::optional<run_failure> field_solver_settings(const CLI::App& app, const field_option_texts& t,
                                                 const run_inputs& in, run_settings& s) {
    for (input_id i : field_inputs)
        if (in.given(i) && s.solver != solver_kind::field)
            return bad_input(std::string(traits_of(i).option) + ": needs --solver field");
    std::optional<double> accuracy;
    for (std::size_t i = 0; i < field_option_count; ++i) {
        if (!t.option[i] || t.option[i]->count() == 0) continue;
        const std::string name = field_option_table[i].option;
        if (s.solver != solver_kind::field) return bad_input(name + ": needs --solver field");
        auto parsed =
            parse_sweep(t.text[i], field_option_table[i].kind, {field_option_table[i].option});
        if (auto* e = std::get_if<parse_error>(&parsed))
            return bad_input(name + " " + t.text[i] + ": " + e->message);
        const std::vector<double>& values = std::get<sweep_values>(parsed).values;
        if (values.size() != 1) return bad_input(name + " " + t.text[i] + ": takes one value");
        const double x = values.front();
        if (static_cast<field_option>(i) == field_option::accuracy && !(x >= 1e-6 && x <= 0.1))
            return bad_input(name + " " + t.text[i] + ": must lie between 1e-6 and 0.1");
        accuracy = x;
    }
    auto given = [&](input_id i) { return in.given(i); };
    fields::field_options& f = s.field;
    const bool buried = s.line->buried;
    if (buried && given(input_id::mask_t))
        return bad_input("--mask-t: --line " + std::string(s.line->name) +
                         " has no surface to coat");
    if (buried && given(input_id::cover_h))
        return bad_input("--cover-h: --line " + std::string(s.line->name) + " is already buried");
    if ((given(input_id::mask_t_trace) || given(input_id::mask_er) || given(input_id::mask_tand)) &&
        !given(input_id::mask_t))
        return bad_input("--mask-er, --mask-tand, --mask-t-trace: need --mask-t");
    if ((given(input_id::cover_er) || given(input_id::cover_tand)) && !given(input_id::cover_h))
        return bad_input("--cover-er, --cover-tand: need --cover-h");
    // What the run adds; the values are each point's (field_options_at).
    if (given(input_id::mask_t)) f.mask = fields::coating{};
    if (given(input_id::cover_h)) f.cover = fields::cover_layer{};
    if (given(input_id::w_top)) f.top_width_m = 0;
    if (given(input_id::etch_angle)) f.etch_angle_deg = 0;
    if (given(input_id::enclosure)) f.enclosure_m = 0;
    if (accuracy) f.solver.accuracy = *accuracy;
    if (s.solver == solver_kind::field) {
        const CLI::Option* d = app.get_option_no_throw("--dispersion");
        if (!d || d->count() == 0) s.options.dispersion = lines::dispersion_model::none;
    }
    return std::nullopt;
}

} // namespace mline
