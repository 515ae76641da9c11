// sparams: the Touchstone file of a line section over the frequencies.
#include "tools/mline/commands.hpp"

#include <cmath>

#include "lines/constants.hpp"
#include "lines/line_section.hpp"
#include "tools/mline/classic.hpp"
#include "tools/mline/number_text.hpp"
#include "tools/mline/point_rows.hpp"

namespace mline {

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a model added
// later; none breaks out to the return below it.
const char* dispersion_word(lines::dispersion_model d) {
    switch (d) {
    case lines::dispersion_model::kirschning_jansen:
        return "kj";
    case lines::dispersion_model::hammerstad_jensen:
        return "hj";
    case lines::dispersion_model::none:
        break;
    }
    return "none";
}

// The header comment: the line type and its cross-section, the model, the length.
std::string describe_section(const run_settings& s, const lines::line_spec& g, double len_m) {
    const bool classic = s.model == line_model::classic;
    std::string out = "! " + std::string(s.line->title) + " section: er " + shortest(g.er) +
                      ", h " + shortest(g.h_m) + " m";
    // Writes a dimension only if the line type takes it, so the comment lists none that the type
    // lacks. The + 2 skips the two dashes of the option: --s is written as "s".
    auto dimension = [&](input i, double v) {
        if (has(s.line->takes, i))
            out += std::string(", ") + (spec_of(i).option + 2) + " " + shortest(v) + " m";
    };
    dimension(input::h_above, g.h_above_m);
    out += ", w " + shortest(g.w_m) + " m";
    dimension(input::s, g.s_m);
    dimension(input::g, g.g_m);
    dimension(input::ground_w, g.ground_w_m);
    out += ", ";
    if (classic)
        out += "classic model";
    else
        out += "t " + shortest(g.t_m) + " m, dispersion " + dispersion_word(s.options.dispersion);
    out += ", length " + shortest(len_m) + " m\n";
    return out;
}

} // namespace

// Every input check comes before the first append to the sink. Status 2 marks an unusable
// argument, status 1 an error from the model.
std::optional<run_failure> run_sparams(const run_inputs& in, const run_settings& s,
                                       output_sink& sink, run_warnings& warn) {
    // The file describes one section, and p below takes just the first value of each input, so a
    // list for anything but the frequency is refused here instead of being cut short.
    for (std::size_t i = 0; i < input_count; ++i) {
        if (static_cast<input>(i) == input::f || in.values[i].size() <= 1) continue;
        return run_failure{std::string("sparams sweeps only --f: ") +
                               spec_of(static_cast<input>(i)).option + " " + in.texts[i] + " has " +
                               std::to_string(in.values[i].size()) + " values",
                           2};
    }
    const std::vector<double>& freqs = in.of(input::f);
    // The negated test refuses equal neighbours and a NaN as well as a falling pair. A single
    // frequency has no pair and passes.
    for (std::size_t k = 1; k < freqs.size(); ++k)
        if (!(freqs[k] > freqs[k - 1]))
            return run_failure{"--f " + in.texts[static_cast<std::size_t>(input::f)] +
                                   ": a Touchstone file needs increasing frequencies",
                               2};
    const bool classic = s.model == line_model::classic;
    if (classic) warn_classic_ignores(in, warn);
    point p{};
    for (std::size_t i = 0; i < input_count; ++i)
        p[i] = in.values[i].front();
    const double len = at(p, input::len);
    const double zref = at(p, input::zref);
    const lines::line_spec g = spec_of(*s.line, p);
    // The cross-section is fixed over the sweep, so the line is prepared once. Either solver or c
    // is filled, and the loop tests the same flag before it uses one.
    std::unique_ptr<lines::line_solver> solver;
    classic_line c{};
    if (classic) {
        c = classic_analysis(g.er, g.h_m, g.w_m);
    } else {
        try {
            solver = make_solver(*s.line, s.solver, g, s.options);
        } catch (const lines::model_error& e) {
            return run_failure{e.what(), 1};
        }
    }

    // The header waits in out until the first frequency is computed, so a failure there leaves
    // nothing appended. A failure at a later frequency leaves the earlier entries in the sink.
    std::string out = describe_section(s, g, len);
    append_touchstone_options(out, s.touchstone, zref);
    for (double f : freqs) {
        double zc, alpha = 0, beta;
        if (classic) {
            // Impedance and eeff do not vary with frequency in this branch, and alpha stays 0, so
            // the section is lossless. With eeff 4 at 1 GHz, beta is about 41.9 rad/m.
            zc = c.zc_ohm;
            beta = 2 * lines::pi * f * std::sqrt(static_cast<double>(c.eeff)) /
                   classic_speed_of_light_m_per_s;
        } else {
            lines::line_result r;
            try {
                warn.notes(solver->out_of_range(f));
                r = solver->at(f);
            } catch (const lines::model_error& e) {
                return run_failure{"--f " + shortest(f) + " Hz: " + e.what(), 1};
            }
            warn_loss_without_thickness(p, warn);
            const lines::mode_values& m = r.modes[0];
            zc = m.z0_ohm;
            // Both attenuation parts are in nepers per metre, the unit that goes with beta in
            // radians per metre.
            alpha = m.alpha_c_np_per_m + m.alpha_d_np_per_m;
            beta = lines::phase_constant_rad_per_m(m.eeff, f);
        }
        append_touchstone_line(out, s.touchstone, f,
                               lines::line_section_sparams(zc, alpha, beta, len, zref));
        sink.append(out);
        out.clear();
    }
    return std::nullopt;
}

} // namespace mline
