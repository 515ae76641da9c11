// sparams: the Touchstone file of a line section over the frequencies.
#include "tools/mline/commands/commands.hpp"

#include <cmath>

#include "engine/classic.hpp"
#include "engine/inputs/number_text.hpp"
#include "engine/point_rows.hpp"
#include "formats/touchstone.hpp"
#include "formats/touchstone_header.hpp"
#include "lines/constants.hpp"
#include "lines/propagation.hpp"
#include "lines/section.hpp"
#include "tools/mline/commands/touchstone_facts.hpp"
#include "tools/mline/plots/plot_sparams.hpp"

namespace mline {

std::optional<run_failure> run_sparams(const run_inputs& in, const run_settings& s,
                                       output_sink& sink, run_warnings& warn,
                                       sparams_trace* trace) {
    // Every option but the frequency must hold a single value, because the file describes one line
    // section. Refusals of the input give status 2, failures of the models further down status 1.
    for (std::size_t i = 0; i < input_count; ++i) {
        if (static_cast<input_id>(i) == input_id::f || in.values[i].size() <= 1) continue;
        return run_failure{std::string("sparams sweeps only --f: ") +
                               traits_of(static_cast<input_id>(i)).option + " " + in.texts[i] +
                               " has " + std::to_string(in.values[i].size()) + " values",
                           2};
    }
    const std::vector<double>& freqs = in.values_of(input_id::f);
    // Each frequency must be strictly above the one before: 1e9 followed by 1e9 is refused. The
    // negated comparison refuses a NaN as well.
    for (std::size_t k = 1; k < freqs.size(); ++k)
        if (!(freqs[k] > freqs[k - 1]))
            return run_failure{"--f " + in.texts[static_cast<std::size_t>(input_id::f)] +
                                   ": a Touchstone file needs increasing frequencies",
                               2};
    const bool classic = s.model == line_model::classic;
    const bool coupled = s.line->coupled;
    if (classic) {
        if (auto r = classic_value_refusal(in)) return run_failure{r->message, r->status};
    }
    // The fixed point of the run, with the first frequency standing in for f. Every input must
    // hold at least one value, since front() is taken of each.
    input_point p{};
    for (std::size_t i = 0; i < input_count; ++i)
        p[i] = in.values[i].front();
    const double len = value_of(p, input_id::len);
    const double zref = value_of(p, input_id::zref);
    lines::line_section g = section_of(*s.line, p);
    g.roughness = s.roughness;
    // Here the permittivity changes with the frequency, so the solver made below serves only the
    // header and is replaced at each frequency in the loop.
    const bool wideband = !classic && in.dielectric == dielectric_model::djordjevic_sarkar;
    // Stays null in a classic run, which uses c instead; the header's facts are then gathered
    // without a solver.
    std::unique_ptr<lines::line_solver> solver;
    classic_line c{};
    if (classic) {
        const auto line = classic_analysis(g.er, g.h_m, g.w_m);
        if (const auto* why = std::get_if<classic_refusal>(&line))
            return run_failure{why->message, why->status};
        c = std::get<classic_line>(line);
    } else {
        try {
            solver = make_solver(*s.line, s.solver, g, s.options, field_options_at(s, p));
        } catch (const lines::model_error& e) {
            return run_failure{spelled(s, e.what()), 1};
        }
    }
    if (trace) {
        // For a pair the trace holds the differential mode, whose reference is twice that of one
        // conductor: a zref of 50 ohm gives 100 ohm.
        trace->zref_ohm = coupled ? 2 * zref : zref;
        if (coupled) trace->reflection = "Sdd11", trace->transmission = "Sdd21";
        trace->log_f = in.log_sweep[static_cast<std::size_t>(input_id::f)];
    }

    // The solver's values at f with the notes of its ranges; a failure names the frequency.
    auto solve_at = [&](double f, lines::line_result& r) -> std::optional<run_failure> {
        try {
            // The notes are given before the solve, so they reach the user even when at() throws.
            // The solver is captured by reference, so a wideband run solves with the one made
            // last.
            warn.notes(solver->out_of_range(f));
            r = solver->at(f);
        } catch (const lines::model_error& e) {
            return run_failure{"--f " + shortest(f) + " Hz: " + spelled(s, e.what()), 1};
        }
        warn_loss_without_thickness(p, warn);
        return std::nullopt;
    };

    // Header and options wait in out until the first data line is ready, so a failure at the first
    // frequency leaves the sink without any text from here. After that each line is sent as soon
    // as it is made.
    std::string out;
    append_touchstone_header(out, touchstone_facts_of(in, s, p, g, solver.get()));
    append_touchstone_options(out, s.touchstone, zref);
    for (double f : freqs) {
        if (sink.failed()) break; // nothing more is computed after a failed write
        lines::two_port sp;
        if (wideband) {
            // The permittivity of this frequency: a cross-section of its own.
            input_point q = p;
            // Only the copy takes the new frequency, and the permittivity is resolved from it
            // before the section is built; p keeps the first point.
            q[static_cast<std::size_t>(input_id::f)] = f;
            resolve_dielectric(in, q);
            lines::line_section at_f = section_of(*s.line, q);
            at_f.roughness = s.roughness;
            try {
                // Replaces the solver that solve_at uses, so this has to come before the solve of
                // the same frequency.
                solver = make_solver(*s.line, s.solver, at_f, s.options, field_options_at(s, q));
            } catch (const lines::model_error& e) {
                return run_failure{"--f " + shortest(f) + " Hz: " + spelled(s, e.what()), 1};
            }
        }
        if (coupled) {
            lines::line_result r;
            if (auto failed = solve_at(f, r)) return failed;
            // With complex_zc the section is computed from the full RLGC matrices, otherwise from
            // the two modes' own values at f.
            const lines::four_port single =
                s.complex_zc
                    ? lines::coupled_section_sparams(r.rlgc, f, len, zref)
                    : lines::coupled_section_sparams(lines::mode_at(r.modes[0], f),
                                                     lines::mode_at(r.modes[1], f), len, zref);
            // Needed even when the single-ended matrix is written, because the trace is always
            // taken from the mixed-mode one.
            const lines::four_port mixed = lines::mixed_mode_sparams(single);
            // Tested before the line is appended, so that no infinity or NaN gets into the file.
            if (!touchstone_line_is_finite(s.mixed_mode ? mixed : single))
                return run_failure{
                    "--f " + shortest(f) + " Hz: the models give no finite S-parameters", 1};
            append_touchstone_line(out, s.touchstone, f, s.mixed_mode ? mixed : single);
            sink.append(out);
            out.clear();
            // The plots show the differential two-port.
            if (trace) {
                trace->f_hz.push_back(f);
                // The order is S11, S21, S12, S22, taken from the first two mixed-mode ports,
                // which are the differential ones.
                trace->s.push_back({mixed[0][0], mixed[1][0], mixed[0][1], mixed[1][1]});
            }
            continue;
        }
        if (classic) {
            // Phase constant 2 pi f sqrt(eeff) / c: at 1 GHz with an eeff of 4 it is about 42
            // rad/m. The attenuation passed below is 0, so the classic line is lossless.
            const double beta = 2 * lines::pi * f * std::sqrt(static_cast<double>(c.eeff)) /
                                classic_speed_of_light_m_per_s;
            sp = lines::line_section_sparams(c.zc_ohm, 0, beta, len, zref);
        } else {
            lines::line_result r;
            if (auto failed = solve_at(f, r)) return failed;
            const lines::mode_values& m = r.modes[0];
            // A single line has only the m11 element of each matrix. Without complex_zc the real
            // impedance is used, with conductor and dielectric attenuation added together.
            if (s.complex_zc)
                sp = lines::line_section_sparams(
                    lines::per_unit_length{r.rlgc.r_ohm_per_m.m11, r.rlgc.l_h_per_m.m11,
                                           r.rlgc.g_s_per_m.m11, r.rlgc.c_f_per_m.m11},
                    f, len, zref);
            else
                sp = lines::line_section_sparams(m.z0_ohm, m.alpha_c_np_per_m + m.alpha_d_np_per_m,
                                                 lines::phase_constant_rad_per_m(m.eeff, f), len,
                                                 zref);
        }
        if (!touchstone_line_is_finite(sp))
            return run_failure{"--f " + shortest(f) + " Hz: the models give no finite S-parameters",
                               1};
        append_touchstone_line(out, s.touchstone, f, sp);
        sink.append(out);
        out.clear();
        if (trace) {
            trace->f_hz.push_back(f);
            trace->s.push_back(sp);
        }
    }
    // A failed write ends the loop and comes here too, without a run_failure; it is the sink that
    // keeps that state.
    return std::nullopt;
}

} // namespace mline
