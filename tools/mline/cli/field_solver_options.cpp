/*
 * Checks the field-solver options against each other and against the chosen line, then records in
 * the run settings what the cross-section will have. field_solver_settings needs the solver, the
 * line and the synthesis to be set already. It writes to the settings only after the last check
 * has passed, so a failure leaves them as they were.
 */
#include "tools/mline/cli/field_solver_options.hpp"

#include "engine/inputs/sweep.hpp"
#include "engine/run_settings.hpp"
#include "tools/mline/cli/option_table.hpp"

namespace mline {

namespace {

// --accuracy TEXT: one plain number.
std::variant<double, run_failure> accuracy_of(const std::string& text) {
    const std::string name = "--accuracy";
    // The sweep parser supplies the number syntax, so a list or a range parses too and is turned
    // away by the size check below.
    auto parsed = parse_sweep(text, quantity_kind::plain, {name});
    if (auto* e = std::get_if<parse_error>(&parsed))
        return bad_input(name + " " + text + ": " + e->message);
    const std::vector<double>& values = std::get<sweep_values>(parsed).values;
    if (values.size() != 1) return bad_input(name + " " + text + ": takes one value");
    const double x = values.front();
    // The negated form also refuses NaN, for which both comparisons are false.
    if (!(x >= 1e-6 && x <= 0.1))
        return bad_input(name + " " + text + ": must lie between 1e-6 and 0.1");
    return x;
}

} // namespace

std::optional<run_failure> field_solver_settings(const field_solver_words& w, const run_inputs& in,
                                                 run_settings& s) {
    // A written field input is refused with another solver rather than silently ignored.
    for (input_id i : field_inputs)
        if (in.given(i) && s.solver != solver_kind::field)
            return bad_input(option_name(i) + ": needs --solver field");
    std::optional<double> accuracy;
    if (w.accuracy) {
        if (s.solver != solver_kind::field) return bad_input("--accuracy: needs --solver field");
        auto a = accuracy_of(*w.accuracy);
        if (auto* f = std::get_if<run_failure>(&a)) return *f;
        accuracy = std::get<double>(a);
    }
    // An input that a synthesis solves is the run's, as if given.
    auto given = [&](input_id i) { return in.given(i) || has(s.synthesis.solves, i); };
    fields::field_options& f = s.field;
    const bool buried = s.line->buried;
    if (buried && given(input_id::mask_t))
        return bad_input("--mask-t: --line " + std::string(s.line->name) +
                         " has no surface to coat");
    if (buried && given(input_id::cover_h))
        return bad_input("--cover-h: --line " + std::string(s.line->name) + " is already buried");
    // The mask is created only for --mask-t, so without it the other mask inputs would have
    // nothing to apply to.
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
    // An explicit --dispersion keeps the model already held in s.options.
    if (s.solver == solver_kind::field && !w.dispersion_given)
        s.options.dispersion = lines::dispersion_model::none;
    return std::nullopt;
}

} // namespace mline
