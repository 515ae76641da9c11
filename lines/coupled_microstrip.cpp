/*
 * Solves a symmetric pair of coupled microstrips as two independent modes, even and odd. The
 * factory checks the dimensions, builds the solver and then tests its static permittivities.
 * Construction does the work that does not depend on frequency: the static modes, the optional
 * dispersion model and the derivatives for conductor loss. Each call of at() then disperses the
 * modes, adds their losses and folds the two sets of line constants into symmetric 2×2 matrices,
 * leaving the solver's state unchanged.
 */
#include "lines/coupled_microstrip.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "lines/coupled_microstrip_dispersion.hpp"
#include "lines/incremental_inductance.hpp"
#include "lines/line_section.hpp"
#include "lines/losses.hpp"
#include "lines/note_text.hpp"

namespace lines {

namespace {

// The initialiser is positional, so its order has to follow the members of surface_roughness.
surface_roughness surface_of(const line_spec& s) {
    return {s.roughness, s.roughness_rms_m, s.nodule_radius_m, s.nodule_surface_ratio};
}

// Inverts even = m11 + m12 and odd = m11 − m12, which hold for two identical strips: even 60 and
// odd 40 give 50 on the diagonal and 10 off it. Where the odd value is the larger, m12 comes out
// negative.
void put_pair(sym_matrix2& m, double even, double odd) {
    m.m11 = m.m22 = (even + odd) / 2;
    m.m12 = (even - odd) / 2;
}

class coupled_microstrip_solver final : public line_solver {
  public:
    coupled_microstrip_solver(const line_spec& s, const model_options& o)
        : spec_(s), dispersion_(o.dispersion),
          statics_(coupled_quasi_static(s.er, s.w_m, s.h_m, s.t_m, s.s_m)) {
        // The coupled dispersion also takes the static values of one strip alone, with the same
        // width, height and thickness, besides those of the pair.
        if (dispersion_ == dispersion_model::kirschning_jansen)
            kj_.emplace(s.w_m / s.h_m, s.s_m / s.h_m, s.er, s.h_m, statics_,
                        quasi_static(s.er, s.w_m, s.h_m, s.t_m));
        // Without thickness or resistivity both derivatives keep their initial 0; the recession
        // below needs a t to shrink.
        if (s.t_m > 0 && s.rho_ohm_m > 0) {
            // Every metal face recedes by n, with er = 1 because the rule works on the air line. A
            // strip loses n on each side, the gap gains n from each strip, and h gains n from the
            // strip's underside and n from the ground plane: w 100, h 60, t 10, s 50 become 98,
            // 62, 8, 52 at n = 1.
            auto air = [&s](double n) {
                return coupled_quasi_static(1, s.w_m - 2 * n, s.h_m + 2 * n, s.t_m - 2 * n,
                                            s.s_m + 2 * n);
            };
            // Scaled by the smallest dimension, so that the step stays a small perturbation of the
            // thinnest feature, often t.
            const double step = 1e-3 * std::min({s.w_m, s.h_m, s.t_m, s.s_m});
            dz_even_ =
                recession_derivative_ohm_per_m([&](double n) { return air(n).even.z0_ohm; }, step);
            dz_odd_ =
                recession_derivative_ohm_per_m([&](double n) { return air(n).odd.z0_ohm; }, step);
        }
    }

    line_result at(double f_hz) const override {
        // Starts from the static values, which stand unchanged when neither dispersion model is
        // chosen.
        coupled_dispersed_modes d{{statics_.even.z0_ohm, statics_.even.eeff},
                                  {statics_.odd.z0_ohm, statics_.odd.eeff}};
        if (kj_)
            d = kj_->at(f_hz);
        else if (dispersion_ == dispersion_model::hammerstad_jensen)
            d = coupled_hammerstad_jensen(spec_.er, spec_.h_m, statics_, f_hz);
        // Runs before the losses and the matrices, so that a NaN, infinite or non-positive
        // impedance never reaches them; NaN fails the comparison with 0.
        if (!(d.even.z0_ohm > 0 && d.odd.z0_ohm > 0 && std::isfinite(d.even.z0_ohm) &&
              std::isfinite(d.odd.z0_ohm)))
            throw model_error("--er: the coupled-microstrip dispersion gives no impedance for "
                              "this permittivity; --dispersion none gives the static values");
        line_result r;
        r.mode_count = 2;
        const double rs = rough_surface_resistance_ohm(spec_.rho_ohm_m, surface_of(spec_), f_hz);
        // Both losses are taken from the static line st, while the dispersed values only fill the
        // impedance and permittivity at f_hz. The initialiser is positional: static pair,
        // dispersed pair, then the two attenuations.
        auto mode = [&](const quasi_static_line& st, const dispersed_line& at_f, double dz) {
            return mode_values{st.z0_ohm,
                               st.eeff,
                               at_f.z0_ohm,
                               at_f.eeff,
                               incremental_inductance_loss_np_per_m(dz, st.z0_ohm, rs),
                               dielectric_loss_np_per_m(st, spec_.er, spec_.tand, f_hz)};
        };
        r.modes[0] = mode(statics_.even, d.even, dz_even_);
        r.modes[1] = mode(statics_.odd, d.odd, dz_odd_);
        const mode_values& e = r.modes[0];
        const mode_values& o = r.modes[1];
        // The line constants come from the dispersed impedance and permittivity, so they change
        // with frequency even before loss is counted.
        const per_unit_length pe =
            per_unit_length_values(e.z0_ohm, e.eeff, e.alpha_c_np_per_m, e.alpha_d_np_per_m);
        const per_unit_length po =
            per_unit_length_values(o.z0_ohm, o.eeff, o.alpha_c_np_per_m, o.alpha_d_np_per_m);
        put_pair(r.rlgc.r_ohm_per_m, pe.r_ohm_per_m, po.r_ohm_per_m);
        put_pair(r.rlgc.l_h_per_m, pe.l_h_per_m, po.l_h_per_m);
        put_pair(r.rlgc.g_s_per_m, pe.g_s_per_m, po.g_s_per_m);
        put_pair(r.rlgc.c_f_per_m, pe.c_f_per_m, po.c_f_per_m);
        return r;
    }

    std::vector<range_note> out_of_range(double f_hz) const override {
        std::vector<range_note> notes;
        const double u = spec_.w_m / spec_.h_m;
        const double g = spec_.s_m / spec_.h_m;
        // The static fit is used under every dispersion choice, so this test depends neither on
        // the frequency nor on kj_.
        if (!coupled_static_in_range(u, g, spec_.er))
            notes.push_back({"Kirschning-Jansen coupled microstrip",
                             "0.1 <= W/h <= 10, 0.1 <= s/h <= 10, 1 <= er <= 18",
                             "W/h " + note_number(u) + ", s/h " + note_number(g) + ", er " +
                                 note_number(spec_.er)});
        if (kj_ && !coupled_dispersion_in_range(f_hz, spec_.h_m))
            notes.push_back(
                {"Kirschning-Jansen coupled dispersion", "f*h <= 15 GHz*mm",
                 "f*h " + note_number(normalised_frequency_ghz_mm(f_hz, spec_.h_m)) + " GHz*mm"});
        // The same condition on t and rho as in the constructor: where no derivative was computed
        // there is no conductor loss to qualify.
        if (spec_.t_m > 0 && spec_.rho_ohm_m > 0 &&
            !conductor_loss_in_range(spec_.t_m, spec_.rho_ohm_m, f_hz))
            notes.push_back({"Wheeler incremental-inductance conductor loss", "t >= 3 skin depths",
                             note_number(f_hz) + " Hz, where the skin depth is " +
                                 note_number(skin_depth_m(spec_.rho_ohm_m, f_hz)) + " m and t is " +
                                 note_number(spec_.t_m) + " m",
                             "the conductor loss is underestimated"});
        return notes;
    }

    std::vector<std::string> models() const override {
        const char* dispersion =
            dispersion_ == dispersion_model::kirschning_jansen ? "Kirschning and Jansen (1984)"
            : dispersion_ == dispersion_model::hammerstad_jensen
                ? "Hammerstad and Jensen (1980) with Getsinger's (1973) mode impedances"
                : "none (the quasi-static values)";
        return {"even and odd modes: Kirschning and Jansen (1984), strip thickness after "
                "Hammerstad and Jensen (1980) shared between the modes as by Jansen (1978)",
                std::string("dispersion: ") + dispersion,
                "conductor loss per mode: Wheeler's incremental-inductance rule (1942), ground "
                "plane included",
                "dielectric loss per mode: the filling-factor formula"};
    }

    // Far outside the stated range the fitted permittivities leave [1, er].
    void check_permittivity_bounds() const {
        // The condition is a negated conjunction, so a NaN permittivity or impedance throws as
        // well. Only the static modes are tested; at() tests the dispersed impedances.
        for (const quasi_static_line& m : {statics_.even, statics_.odd})
            if (!(m.eeff >= 1 && m.eeff <= spec_.er && m.z0_ohm > 0 && std::isfinite(m.z0_ohm)))
                throw model_error(
                    "the Kirschning-Jansen coupled-microstrip model does not hold at W/h " +
                    note_number(spec_.w_m / spec_.h_m) + ", s/h " +
                    note_number(spec_.s_m / spec_.h_m) +
                    " (its stated range is 0.1 <= W/h <= 10, 0.1 <= s/h <= 10)");
    }

  private:
    line_spec spec_;
    dispersion_model dispersion_;
    coupled_static_modes statics_;
    // Empty unless Kirschning-Jansen dispersion was chosen; at() and out_of_range() test it for
    // that.
    std::optional<coupled_kirschning_jansen> kj_;
    double dz_even_ = 0;
    double dz_odd_ = 0;
};

} // namespace

std::unique_ptr<line_solver> make_coupled_microstrip_solver(const line_spec& spec,
                                                            const model_options& options) {
    // The checks are written as !(x > 0) rather than x <= 0 so that NaN is refused too. They
    // precede construction, which already divides by h.
    if (!(spec.h_m > 0))
        throw model_error("--h: a coupled microstrip needs a substrate above zero");
    if (!(spec.w_m > 0)) throw model_error("--w: the strip width must be above zero");
    if (!(spec.s_m > 0)) throw model_error("--s: the gap between the strips must be above zero");
    if (!(spec.er >= 1)) throw model_error("--er: the permittivity must be at least 1");
    if (!(spec.t_m >= 0)) throw model_error("--t: the strip thickness cannot be negative");
    // Strict: t equal to s is refused, whereas the next check lets t equal h.
    if (!(spec.t_m < spec.s_m))
        throw model_error("--t: the strip thickness must be smaller than the gap --s");
    if (spec.t_m > spec.h_m)
        throw model_error("--t: the strip is thicker than the substrate; the thickness "
                          "correction holds for a strip thinner than its substrate");
    // Held by its concrete type because the bounds check is declared on that class; the return
    // converts it to the base pointer. If the check throws, the unique_ptr frees the solver.
    auto solver = std::make_unique<coupled_microstrip_solver>(spec, options);
    solver->check_permittivity_bounds();
    return solver;
}

} // namespace lines
