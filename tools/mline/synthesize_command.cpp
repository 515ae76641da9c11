// synthesize: the width for each target impedance, with the line's values at that width.
#include "tools/mline/commands.hpp"

#include "lines/constants.hpp"
#include "lines/synthesis.hpp"
#include "tools/mline/number_text.hpp"
#include "tools/mline/row_loop.hpp"
#include "tools/mline/table_layouts.hpp"

namespace mline {

namespace {

// The values are matched to the request's fields by position, so their order here must follow its
// declaration.
lines::synthesis_request request_of(const point& p, lines::dispersion_model d) {
    return {at(p, input::er), at(p, input::h), at(p, input::t), at(p, input::f), d,
            at(p, input::z0)};
}

std::string ohms(double z) {
    std::string s;
    append_six_digits(s, z);
    return s + " ohm";
}

// Every target checked before anything is written: the first one out of reach is the
// failure.
std::optional<run_failure> check_targets(const run_inputs& in, const run_settings& s) {
    // What the classic model refuses for the run as a whole is reported before any single point is
    // tried.
    if (s.model == line_model::classic)
        if (auto r = classic_run_refusal(in, true)) return run_failure{r->message, r->status};
    std::optional<run_failure> failure;
    // Returning false goes with a recorded failure, true with a target that passed. The lambda
    // writes to failure by reference, so it remains empty when all points pass.
    for_each_point(in, [&](const point& p) {
        const double z0 = at(p, input::z0);
        if (s.model == line_model::classic) {
            const auto d = classic_synthesis(at(p, input::er), at(p, input::h), z0);
            if (const auto* r = std::get_if<classic_refusal>(&d)) {
                failure = run_failure{"--z0 " + shortest(z0) + ": " + r->message, r->status};
                return false;
            }
            return true;
        }
        const lines::synthesis_request r = request_of(p, s.dispersion);
        const lines::reachable_range range = lines::synthesis_reachable_range(r);
        // Both ends of the range count as reachable, and the negated test refuses a NaN as well.
        if (!(z0 >= range.z0_min_ohm && z0 <= range.z0_max_ohm)) {
            failure = run_failure{"--z0 " + shortest(z0) +
                                      " ohm cannot be reached: on this substrate the line "
                                      "reaches " +
                                      ohms(range.z0_min_ohm) + " to " + ohms(range.z0_max_ohm) +
                                      " (W/h from 1e-4 to 1e4)",
                                  1};
            return false;
        }
        return true;
    });
    return failure;
}

} // namespace

// Targets are checked over all points first, then the writer and the plot collector are set up,
// and make_row does the work for one point. plot may be null, which write_all_rows is told
// separately.
std::optional<run_failure> run_synthesize(const run_inputs& in, const run_settings& s,
                                          output_sink& sink, run_warnings& warn, plot_data* plot) {
    if (auto f = check_targets(in, s)) return f;
    const bool classic = s.model == line_model::classic;
    // With a phase given, the line length is a result: make_row replaces the --len value by the
    // length that gives this phase.
    const bool with_phase = in.given(input::phase);
    const auto keys = synthesis_columns();
    row_writer out(s.format, keys,
                   classic ? classic_table(keys, true)
                           : plain_table(keys, in.given(input::len) || with_phase),
                   sink);
    plot_collector collect(plot, in, keys, s, "Synthesis");
    if (classic) warn_classic_ignores(in, warn);
    auto make_row = [&](const point& p, line_cache&, run_warnings& w) {
        // The inputs are filled in before anything can fail, because a failed row still shows
        // them.
        result_row r;
        r.er = at(p, input::er);
        r.h_m = at(p, input::h);
        // The classic branch passes no thickness to its synthesis, so the row shows 0 instead of
        // the given one.
        r.t_m = classic ? 0 : at(p, input::t);
        r.f_hz = at(p, input::f);
        r.len_m = at(p, input::len);
        r.z0_target_ohm = at(p, input::z0);
        if (classic) {
            // std::get throws if the variant holds a refusal. check_targets has already made this
            // call with the same three inputs for each point, so the two must be kept alike.
            const classic_design d =
                std::get<classic_design>(classic_synthesis(r.er, r.h_m, r.z0_target_ohm));
            r.w_m = d.w_m;
            if (with_phase)
                r.len_m = classic_phase_length(d.check.eeff, r.f_hz, at(p, input::phase)).len_m;
            fill_classic_values(r, d.check, r.f_hz);
            // The target is rounded to float before the subtraction, which is itself done in
            // double.
            r.z0_error_ohm =
                static_cast<double>(d.check.zc_ohm) - static_cast<float>(r.z0_target_ohm);
            r.z0_error_percent = d.error_percent;
        } else {
            const lines::synthesis_result solved =
                lines::synthesize_width_m(request_of(p, s.dispersion));
            // A target within the reachable range can still fail to converge, so the status is
            // tested here as well. The failure stays in this row and is not returned as a
            // run_failure.
            if (solved.status != lines::synthesis_status::solved) {
                r.failure = "the width for --z0 " + shortest(r.z0_target_ohm) +
                            (solved.status == lines::synthesis_status::not_converged
                                 ? " did not converge in " + std::to_string(solved.iterations) +
                                       " impedance evaluations of Brent's method"
                                 : " is out of reach");
                r.failure_status = 1;
                return r;
            }
            r.w_m = solved.w_m;
            const lines::line_geometry g = geometry_of(p, r.w_m);
            const lines::line_materials m = materials_of(p);
            const lines::prepared_line line(g, m, s.dispersion);
            const lines::range_flags flags = line.out_of_range(r.f_hz);
            // A refusal returns before the warnings and before line.at, so a refused row carries
            // neither warnings nor computed values.
            if (auto why = model_refusal(g, line.quasi_static_values(), flags)) {
                r.failure = *why;
                return r;
            }
            w.check(g, m, flags, r.f_hz);
            warn_loss_without_thickness(p, w);
            const lines::line_values v = line.at(r.f_hz);
            // Phase in radians divided by the phase constant. At 1 GHz with eeff 4 the constant is
            // about 41.9 rad/m, so 90 degrees needs 1.571 / 41.9, about 0.0375 m.
            if (with_phase)
                r.len_m = at(p, input::phase) * (lines::pi / 180) /
                          lines::phase_constant_rad_per_m(v.at_f.eeff, r.f_hz);
            fill_model_values(r, v, r.f_hz);
            // Assigned after fill_model_values, so the row shows the impedance the width search
            // ended on, and the error below is taken from that same number.
            r.z0_ohm = solved.z0_ohm;
            r.z0_error_ohm = r.z0_ohm - r.z0_target_ohm;
        }
        return r;
    };
    return write_all_rows(in, s, keys, out, sink, warn, collect, plot != nullptr, make_row);
}

} // namespace mline
