// sparams: the Touchstone file of a line section over the frequencies.
#include "tools/mline/commands.hpp"

#include <cmath>

#include "lines/constants.hpp"
#include "tools/mline/number_text.hpp"
#include "tools/mline/row_loop.hpp"
#include "tools/mline/row_values.hpp"

namespace mline {

std::optional<run_failure> run_sparams(const run_inputs& in, const run_settings& s,
                                       output_sink& sink, run_warnings& warn) {
    for (std::size_t i = 0; i < input_count; ++i) {
        if (static_cast<input>(i) == input::f || in.values[i].size() <= 1) continue;
        return run_failure{std::string("sparams sweeps only --f: ") +
                               spec_of(static_cast<input>(i)).option + " " + in.texts[i] + " has " +
                               std::to_string(in.values[i].size()) + " values",
                           2};
    }
    const std::vector<double>& freqs = in.of(input::f);
    for (std::size_t k = 1; k < freqs.size(); ++k)
        if (!(freqs[k] > freqs[k - 1]))
            return run_failure{"--f " + in.texts[static_cast<std::size_t>(input::f)] +
                                   ": a Touchstone file needs increasing frequencies",
                               2};
    const bool classic = s.model == line_model::classic;
    if (classic) {
        if (auto r = classic_run_refusal(in, false)) return run_failure{r->message, r->status};
        warn_classic_ignores(in, warn);
    }
    point p{};
    for (std::size_t i = 0; i < input_count; ++i)
        p[i] = in.values[i].front();
    const double len = at(p, input::len);
    const double zref = at(p, input::zref);
    const lines::line_geometry g = geometry_of(p, at(p, input::w));
    const lines::line_materials m = materials_of(p);
    const lines::prepared_line line(g, m, s.dispersion);
    if (!classic) {
        const lines::range_flags flags = line.out_of_range(freqs.front());
        if (auto why = model_refusal(g, line.quasi_static_values(), flags))
            return run_failure{*why, 2};
    }
    const classic_line c =
        classic ? std::get<classic_line>(classic_analysis(g.er, g.h_m, g.w_m)) : classic_line{};

    std::string out;
    out += "! microstrip line section: er " + shortest(g.er) + ", h " + shortest(g.h_m) + " m, w " +
           shortest(g.w_m) + " m, ";
    if (classic)
        out += "classic model";
    else
        out += "t " + shortest(g.t_m) + " m, dispersion " +
               (s.dispersion == lines::dispersion_model::kirschning_jansen   ? "kj"
                : s.dispersion == lines::dispersion_model::hammerstad_jensen ? "hj"
                                                                             : "none");
    out += ", length " + shortest(len) + " m\n";
    append_touchstone_options(out, s.touchstone, zref);
    for (std::size_t k = 0; k < freqs.size() && !sink.failed(); ++k) {
        const double f = freqs[k];
        double zc, alpha = 0, beta;
        if (classic) {
            zc = c.zc_ohm;
            beta = 2 * lines::pi * f * std::sqrt(static_cast<double>(c.eeff)) /
                   classic_speed_of_light_m_per_s;
        } else {
            warn.check(g, m, line.out_of_range(f), f);
            warn_loss_without_thickness(p, warn);
            const lines::line_values v = line.at(f);
            zc = v.at_f.z0_ohm;
            alpha = v.alpha_c_np_per_m + v.alpha_d_np_per_m;
            beta = lines::phase_constant_rad_per_m(v.at_f.eeff, f);
        }
        const lines::two_port section = lines::line_section_sparams(zc, alpha, beta, len, zref);
        if (!touchstone_line_is_finite(section))
            return run_failure{row_label(in, k) + "the models give no finite S-parameters here", 1};
        append_touchstone_line(out, s.touchstone, f, section);
        sink.append(out);
        out.clear();
    }
    return std::nullopt;
}

} // namespace mline
