/*
 * A single strip is solved in two stages. The constructor derives the impedance and, for a thick
 * lossy strip, its slope against wall recession; at() then scales the losses with frequency and
 * converts the result to per-unit-length values. The air impedance is a free function so that the
 * same model serves both the impedance and the finite differences of the loss rule.
 */
#include "lines/stripline/stripline.hpp"

#include <algorithm>
#include <cmath>

#include "lines/constants.hpp"
#include "lines/incremental_inductance.hpp"
#include "lines/propagation.hpp"
#include "lines/stripline/stripline_checks.hpp"
#include "lines/stripline/stripline_losses.hpp"
#include "lines/stripline/stripline_static.hpp"

namespace lines {

// The capacitance is normalised by the permittivity, so the result is for air whatever the
// section's er.
double stripline_air_impedance_ohm(double w_m, double t_m, double h_below_m, double h_above_m) {
    return eta0_ohm / stripline_capacitance(w_m, t_m, h_below_m, h_above_m);
}

namespace {

class stripline_solver final : public line_solver {
  public:
    // Expects a section that has passed check_stripline_section; an offset strip outside the
    // mapping's range still throws model_error from here.
    explicit stripline_solver(const line_section& s) : s_(s) {
        z_air_ = stripline_air_impedance_ohm(s.w_m, s.t_m, s.h_m, s.h_above_m);
        z0_ = z_air_ / std::sqrt(s.er);
        // Every wall recedes by n: the strip loses 2n of width and thickness, each gap to a
        // plane gains 2n (n from the plane, n from the strip's face). A thin strip has no
        // conductor loss by this rule.
        if (s.t_m > 0 && s.rho_ohm_m > 0) {
            // Both gaps enter the minimum because an offset strip may lie much closer to one
            // plane.
            const double step = 1e-4 * std::min({s.w_m, s.t_m, s.h_m, s.h_above_m});
            dz_dn_ = recession_derivative_ohm_per_m(
                [&](double n) {
                    // Both gaps grow by the same amount, so a centred strip stays exactly centred
                    // and stripline_capacitance keeps to its centred formula for each n; the
                    // derivative never mixes the two mappings.
                    return stripline_air_impedance_ohm(s.w_m - 2 * n, s.t_m - 2 * n, s.h_m + 2 * n,
                                                       s.h_above_m + 2 * n);
                },
                step);
        }
    }

    line_result at(double f_hz) const override {
        line_result r;
        r.mode_count = 1;
        mode_values& m = r.modes[0];
        m.z0_static_ohm = m.z0_ohm = z0_;
        m.eeff_static = m.eeff = s_.er;
        m.alpha_c_np_per_m = incremental_inductance_loss_np_per_m(
            dz_dn_, z0_, rough_surface_resistance_ohm(s_.rho_ohm_m, surface_of(s_), f_hz));
        m.alpha_d_np_per_m = filled_dielectric_loss_np_per_m(s_.er, s_.tand, f_hz);
        // Both losses must already be stored in m, as the conversion takes them along with the
        // impedance.
        const per_unit_length p =
            per_unit_length_values(z0_, s_.er, m.alpha_c_np_per_m, m.alpha_d_np_per_m);
        r.rlgc = single_line_rlgc(p);
        return r;
    }

    std::vector<range_note> out_of_range(double f_hz) const override {
        std::vector<range_note> notes;
        if (auto n = stripline_conductor_loss_note(s_, f_hz)) notes.push_back(*n);
        return notes;
    }

    std::vector<std::string> models() const override {
        // The same exact equality selects the mapping in stripline_capacitance, so the text names
        // the formula that was used.
        return {s_.h_m == s_.h_above_m
                    ? "impedance: Cohn (1954), the exact mapping of the centred strip"
                    : "impedance: the exact Schwarz-Christoffel mapping of the offset thin strip",
                "thickness: Wheeler's (1978) effective width",
                "conductor loss: Wheeler's incremental-inductance rule (1942), both planes "
                "included",
                "dielectric loss: filling factor 1"};
    }

  private:
    line_section s_;
    // dz_dn_ is the slope of z_air_, and remains zero for a thin or lossless strip.
    double z_air_ = 0, z0_ = 0, dz_dn_ = 0;
};

} // namespace

std::unique_ptr<line_solver> make_stripline_solver(const line_section& section,
                                                   const model_options& /*options*/) {
    check_stripline_section(section);
    return std::make_unique<stripline_solver>(section);
}

} // namespace lines
