/*
 * Turns one input point into one result row, by analysis or by synthesis. Both paths begin with
 * start_row, which copies the point and builds its cross-section. Analysis solves that section as
 * it stands; synthesis first replaces section and point with the solved ones, and the classic
 * model has a closed-form path of its own. A lines::model_error in the solve step or a refused
 * synthesis becomes text in the row, so the caller still gets a row with its inputs. The solver
 * cache and the warnings come in by reference and carry over from row to row.
 */
#include "engine/point_rows.hpp"

#include <cmath>

#include "engine/classic.hpp"
#include "engine/inputs/number_text.hpp"
#include "lines/constants.hpp"
#include "lines/propagation.hpp"

namespace mline {

namespace {

row start_row(const run_settings& s, const input_point& p) {
    row r;
    r.p = p;
    r.solver = s.solver;
    r.section = section_of(*s.line, p);
    // Roughness comes from the run settings, not from the point, so it is set after section_of.
    // Code that rebuilds the section has to put it back, as unsolved does.
    r.section.roughness = s.roughness;
    if (s.model == line_model::classic) r.section.t_m = 0;
    r.f_hz = value_of(p, input_id::f);
    r.len_m = value_of(p, input_id::len);
    return r;
}

// A synthesis that failed: the solved dimensions are unknown.
void unsolved(const run_settings& s, row& r) {
    if (s.model == line_model::classic) {
        r.section.w_m = NAN;
        return;
    }
    // The NaNs go into the point first, so that the section rebuilt from it below agrees with it.
    // quantity::known_in later tells the unsolved dimensions by their not being finite.
    for (input_id i : s.synthesis.unknowns)
        r.p[static_cast<std::size_t>(i)] = NAN;
    const lines::roughness_model roughness = r.section.roughness;
    r.section = section_of(*s.line, r.p);
    r.section.roughness = roughness;
}

// The phase constant that --phase is reckoned with: the mean of a pair's two modes.
double phase_constant_rad_per_m(const lines::line_result& res, double f_hz) {
    double sum = 0;
    // One mode gives its own constant; two modes of 100 and 120 rad/m give 110.
    for (int m = 0; m < res.mode_count; ++m)
        sum += lines::phase_constant_rad_per_m(res.modes[static_cast<std::size_t>(m)].eeff, f_hz);
    return sum / res.mode_count;
}

row classic_synthesis_row(const run_settings& s, const input_point& p, row r) {
    const double target = value_of(p, input_id::z0);
    const auto design = classic_synthesis(r.section.er, r.section.h_m, target);
    if (const auto* why = std::get_if<classic_refusal>(&design)) {
        r.section.w_m = NAN;
        r.error = spelled(s, "{z0} " + shortest(target) + ": " + why->message);
        return r;
    }
    const classic_design* d = &std::get<classic_design>(design);
    r.section.w_m = d->w_m;
    const classic_solver line(d->check);
    r.result = line.at(r.f_hz);
    // A phase above zero replaces the given length. This comes before fill_propagation, so that
    // the propagation is filled from the row with its final length.
    if (value_of(p, input_id::phase) > 0)
        r.len_m = line.phase_length_m(r.f_hz, value_of(p, input_id::phase));
    line.fill_propagation(r);
    // The target is rounded to single precision before the subtraction, so the error is reckoned
    // from the nearest float to the target.
    r.residuals.z0_error_ohm = static_cast<double>(d->check.zc_ohm) - static_cast<float>(target);
    r.residuals.z0_error_percent = d->error_percent;
    return r;
}

} // namespace

namespace {

// The widths and gaps of the cross-section below the smallest feature a board is made with,
// once per dimension and run.
void warn_small_features(const run_settings& s, const lines::line_section& section,
                         run_warnings& w) {
    if (!(s.min_feature_m > 0)) return;
    const struct {
        double value;
        const char* what;
    } features[] = {{section.w_m, "the strip width {w}"},
                    {section.s_m, "the gap between the strips {s}"},
                    {section.g_m, "the coplanar gap {g}"}};
    for (const auto& f : features)
        if (f.value > 0 && f.value < s.min_feature_m) {
            std::string text = std::string(f.what) + " ";
            append_six_digits(text, f.value * 1e6);
            text += " um is below the smallest feature {min-feature} ";
            append_six_digits(text, s.min_feature_m * 1e6);
            text += " um: a board may not be made with it";
            // The key names the dimension but no value, so a sweep through widths of 80 and 70 um
            // against a 100 um minimum warns once, with the width met first.
            w.once(std::string("feature below the minimum: ") + f.what, spelled(s, text));
        }
}

// Solves the row's cross-section at its frequency, with the notes of the model's ranges,
// gives --phase (or --len 90deg) its length at f and the row its propagation. False, with
// the model's error in the row, when the model cannot hold the cross-section.
bool solve_row_section(const run_settings& s, const input_point& p, solver_cache& cache, row& r,
                       run_warnings& w, const lines::line_solver* solved = nullptr) {
    // Stays null unless the solver brings its own propagation. It points into the solver, which
    // the cache or the caller's solved point keeps alive past the try block.
    const own_propagation* own = nullptr;
    try {
        const lines::line_solver& solver = solved ? *solved : cache.get(s, p, r.section);
        w.notes(solver.out_of_range(r.f_hz));
        r.result = solver.at(r.f_hz);
        warn_small_features(s, r.section, w);
        own = dynamic_cast<const own_propagation*>(&solver);
    } catch (const lines::model_error& e) {
        r.error = spelled(s, e.what());
        return false;
    }
    if (!own) warn_loss_without_thickness(p, w); // a model of its own has no loss
    const double phase_deg = value_of(p, input_id::phase);
    // Degrees become radians and are divided by the phase constant: 90 deg at 100 rad/m is 1.5708
    // / 100, about 15.7 mm. Without a phase the length from start_row stays.
    if (phase_deg > 0)
        r.len_m = own ? own->phase_length_m(r.f_hz, phase_deg)
                      : phase_deg * (lines::pi / 180) / phase_constant_rad_per_m(r.result, r.f_hz);
    if (own)
        own->fill_propagation(r);
    else
        fill_propagation(r);
    return true;
}

} // namespace

row analyze_row(const run_settings& s, const input_point& p, solver_cache& cache, run_warnings& w) {
    row r = start_row(s, p);
    solve_row_section(s, p, cache, r, w);
    return r;
}

row failed_row(const run_settings& s, const input_point& p, bool synthesis, std::string why) {
    row r = start_row(s, p);
    if (synthesis) unsolved(s, r);
    r.error = std::move(why);
    return r;
}

row synthesize_row(const run_settings& s, const input_point& p, solver_cache& cache,
                   run_warnings& w) {
    row r = start_row(s, p);
    if (s.model == line_model::classic) return classic_synthesis_row(s, p, std::move(r));
    const synthesis_context context{s.line, s.solver, s.options, field_options_at(s, p),
                                    s.on_synthesis_solve};
    auto solved = solve_point(s.synthesis, context, r.section, p, r.f_hz);
    if (auto* why = std::get_if<std::string>(&solved)) {
        unsolved(s, r);
        r.error = spelled(s, *why);
        return r;
    }
    const solved_point& point = std::get<solved_point>(solved);
    r.section = point.section;
    r.p = point.point;
    // The solved point is passed, not the original one, and the solver that the synthesis left is
    // used again; if there is none, the cache supplies one. On failure the residuals stay
    // unfilled, as there is no result to compare.
    if (!solve_row_section(s, r.p, cache, r, w, point.solver.get())) return r;
    fill_residuals(s.synthesis, *s.line, r.p, r.result, r.residuals);
    return r;
}

void warn_loss_without_thickness(const input_point& p, run_warnings& warn) {
    if (value_of(p, input_id::rho) > 0 && !(value_of(p, input_id::t) > 0))
        warn.once(run_warnings::loss_without_thickness,
                  "the conductor loss needs a strip thickness ({t} above 0): taken as zero");
}

} // namespace mline
