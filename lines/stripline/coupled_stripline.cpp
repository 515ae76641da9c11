/*
 * The constructor does the geometry work once: it turns the pair's static capacitances into even-
 * and odd-mode impedances and, for thick strips, differentiates them against wall recession. Calls
 * to at() then add what depends on frequency, the surface resistance and the dielectric loss, and
 * combine both modes into the pair's matrices. The factory has to check the section first, because
 * the solver reads h_m for both gaps and takes logarithms and quotients of the dimensions
 * unchecked.
 */
#include "lines/stripline/coupled_stripline.hpp"

#include <algorithm>
#include <cmath>

#include "lines/constants.hpp"
#include "lines/incremental_inductance.hpp"
#include "lines/note_text.hpp"
#include "lines/propagation.hpp"
#include "lines/stripline/coupled_stripline_static.hpp"
#include "lines/stripline/stripline_checks.hpp"
#include "lines/stripline/stripline_losses.hpp"

namespace lines {

namespace {

// Per-strip mode impedances in ohm with the dielectric replaced by air.
struct air_impedances {
    double even, odd;
};

// The capacitances are normalised by the permittivity, so er plays no part here and the
// constructor divides by its square root afterwards.
air_impedances coupled_air_impedances(double w, double s, double t, double h) {
    const mode_capacitances c = cohn_coupled_capacitances(w, s, t, h);
    return {eta0_ohm / c.even, eta0_ohm / c.odd};
}

class coupled_stripline_solver final : public line_solver {
  public:
    explicit coupled_stripline_solver(const line_section& s) : s_(s) {
        const air_impedances z = coupled_air_impedances(s.w_m, s.s_m, s.t_m, s.h_m);
        const double root = std::sqrt(s.er);
        // With er = 4 the root is 2, so an air impedance of 120 ohm becomes 60 ohm.
        z0_[0] = z.even / root;
        z0_[1] = z.odd / root;
        // Every wall recedes by n: each strip loses 2n of width and thickness, the gap and
        // each gap to a plane gain 2n.
        // Computed for every thick pair, lossy or not: its sign tells whether the thickness
        // correction holds.
        if (s.t_m > 0) {
            // The smallest dimension sets the step, so that the shift stays tiny against each of
            // them: t = 20 um as the smallest gives 2 nm. h_above_m is left out because the
            // factory requires it to equal h_m.
            const double step = 1e-4 * std::min({s.w_m, s.t_m, s.h_m, s.s_m});
            // Width plus gap stays w + s for any n, so the strips' centres do not move, while the
            // plane spacing 2h + t grows by 2n, which is n at each plane.
            auto receded = [&](double n) {
                return coupled_air_impedances(s.w_m - 2 * n, s.s_m + 2 * n, s.t_m - 2 * n,
                                              s.h_m + 2 * n);
            };
            for (int mode = 0; mode < 2; ++mode) {
                dz_dn_[mode] = recession_derivative_ohm_per_m(
                    [&](double n) {
                        const air_impedances z = receded(n);
                        return mode == 0 ? z.even : z.odd;
                    },
                    step);
            }
            // Written as a negated conjunction so that a NaN derivative throws as well; a
            // derivative of exactly zero is accepted.
            if (!(dz_dn_[0] >= 0 && dz_dn_[1] >= 0))
                throw model_error(
                    "{t}: Cohn's thickness correction of the coupled stripline does not hold for "
                    "strips this narrow beside their thickness (w " +
                    note_number(s.w_m) + " m, t " + note_number(s.t_m) +
                    " m): a mode's impedance falls as the walls recede into the metal, a negative "
                    "conductor loss (the correction is stated for t/b <= 0.1, s/t >= 5)");
        }
    }

    line_result at(double f_hz) const override {
        line_result r;
        r.mode_count = 2;
        // Both modes fill the same dielectric and share the same metal surface, so these two
        // values are computed once, outside the mode loop.
        const double alpha_d = filled_dielectric_loss_np_per_m(s_.er, s_.tand, f_hz);
        const double rough_rs = rough_surface_resistance_ohm(s_.rho_ohm_m, surface_of(s_), f_hz);
        for (int mode = 0; mode < 2; ++mode) {
            mode_values& m = r.modes[mode];
            m.z0_static_ohm = m.z0_ohm = z0_[mode];
            m.eeff_static = m.eeff = s_.er;
            m.alpha_c_np_per_m =
                incremental_inductance_loss_np_per_m(dz_dn_[mode], z0_[mode], rough_rs);
            m.alpha_d_np_per_m = alpha_d;
        }
        // Has to follow the loop, since the matrices are formed from the finished impedances and
        // losses of both modes.
        r.rlgc = coupled_rlgc_from_modes(r.modes[0], r.modes[1]);
        return r;
    }

    std::vector<range_note> out_of_range(double f_hz) const override {
        std::vector<range_note> notes;
        const double b = 2 * s_.h_m + s_.t_m;
        // With h = 0.2 mm and t = 0.04 mm, b is 0.44 mm and t/b about 0.091, so the note appears
        // at any width. A pair with t = 0 skips it, as the thin mapping needs no correction.
        if (s_.t_m > 0 && (s_.t_m > 0.07 * b || s_.w_m < 0.25 * b))
            notes.push_back({"Cohn coupled stripline thickness correction", "t/b <= 0.07, w >= b/4",
                             "t/b " + note_number(s_.t_m / b) + ", w/b " + note_number(s_.w_m / b),
                             "the even-mode impedance is underestimated"});
        if (auto n = stripline_conductor_loss_note(s_, f_hz)) notes.push_back(*n);
        return notes;
    }

    std::vector<std::string> models() const override {
        return {"even and odd modes: Cohn (1955), exact for t = 0, with his thickness correction "
                "on Wheeler's (1978) effective width and, in the odd mode, the exact map of the "
                "thick slit between the strips",
                "conductor loss per mode: Wheeler's incremental-inductance rule (1942), both "
                "planes included",
                "dielectric loss per mode: filling factor 1"};
    }

  private:
    line_section s_;
    // Index 0 is the even mode and 1 the odd mode in both arrays; these impedances include the
    // dielectric.
    double z0_[2] = {0, 0};
    // Slopes of the air impedances, not of z0_; they stay zero when t = 0.
    double dz_dn_[2] = {0, 0};
};

} // namespace

std::unique_ptr<line_solver> make_coupled_stripline_solver(const line_section& section,
                                                           const model_options& /*options*/) {
    // The shared checks come first, so the comparisons below work on finite heights and thickness;
    // the gap s is not among them and is tested here.
    check_stripline_section(section);
    // The comparison is exact, so even a rounding difference between the two heights is refused.
    if (section.h_above_m != section.h_m)
        throw model_error("coupled stripline: the closed form is Cohn's mapping of a pair centred "
                          "between the planes ({h-above} equal to {h}); an offset pair takes "
                          "{solver} field");
    if (!(section.s_m > 0) || !std::isfinite(section.s_m))
        throw model_error("coupled stripline: {s} must be positive");
    // Equality is refused too, while t = 0 passes with any positive gap.
    if (section.t_m >= section.s_m)
        throw model_error("coupled stripline: {t} must be less than {s} (the thickness "
                          "correction holds strips thinner than their gap)");
    return std::make_unique<coupled_stripline_solver>(section);
}

} // namespace lines
