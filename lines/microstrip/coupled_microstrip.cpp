/*
 * Solves a symmetric pair of coupled strips by splitting it into an even and an odd mode and
 * treating each as a line of its own. Construction does the work that does not depend on
 * frequency: the static modes, the dispersion constants and the change of each mode's air
 * impedance as the metal walls recede. At a frequency the solver then disperses the modes, refuses
 * impossible values, adds losses and combines the modes into matrices. The factory at the end
 * checks the dimensions before construction and the static modes after it.
 */
#include "lines/microstrip/coupled_microstrip.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "lines/incremental_inductance.hpp"
#include "lines/microstrip/coupled_microstrip_dispersion.hpp"
#include "lines/microstrip/losses.hpp"
#include "lines/note_text.hpp"
#include "lines/propagation.hpp"

namespace lines {

namespace {

class coupled_microstrip_solver final : public line_solver {
  public:
    // The static modes are set in the initialiser list because the dispersion object built in the
    // body takes them as input.
    coupled_microstrip_solver(const line_section& s, const model_options& o)
        : section_(s), dispersion_(o.dispersion),
          statics_(coupled_quasi_static(s.er, s.w_m, s.h_m, s.t_m, s.s_m)) {
        if (dispersion_ == dispersion_model::kirschning_jansen)
            kj_.emplace(s.w_m / s.h_m, s.s_m / s.h_m, s.er, s.h_m, statics_,
                        quasi_static(s.er, s.w_m, s.h_m, s.t_m));
        // Computed for every thick pair, lossy or not: its sign tells whether the fit holds.
        if (s.t_m > 0) {
            // Each wall moves into its metal by n: width and thickness lose n on two sides, the
            // gap gains n from each strip, and the height gains n under the strip and n at the
            // ground plane. With w 200, h 100, t 10 and s 100 µm, n = 1 µm gives 198, 102, 8 and
            // 102.
            auto air = [&s](double n) {
                return coupled_quasi_static(1, s.w_m - 2 * n, s.h_m + 2 * n, s.t_m - 2 * n,
                                            s.s_m + 2 * n);
            };
            // A thousandth of the smallest dimension keeps w - 2n and t - 2n above zero for
            // displacements of this order. A strip thickness of 10 µm as the smallest gives 10 nm.
            const double step = 1e-3 * std::min({s.w_m, s.h_m, s.t_m, s.s_m});
            dz_even_ =
                recession_derivative_ohm_per_m([&](double n) { return air(n).even.z0_ohm; }, step);
            dz_odd_ =
                recession_derivative_ohm_per_m([&](double n) { return air(n).odd.z0_ohm; }, step);
        }
    }

    // The tests on the dispersed modes come before the losses and matrices, so no result is built
    // from a value the fit cannot mean. With dispersion none they repeat what check_modes has
    // already passed.
    line_result at(double f_hz) const override {
        const coupled_dispersed_modes d = dispersed(f_hz);
        // Written as a negated conjunction so that a NaN, for which each comparison is false, is
        // refused as well.
        if (!(d.even.z0_ohm > 0 && d.odd.z0_ohm > 0 && std::isfinite(d.even.z0_ohm) &&
              std::isfinite(d.odd.z0_ohm)))
            refuse_dispersed(f_hz, "no impedance");
        for (const dispersed_line& m : {d.even, d.odd})
            if (!(m.eeff >= 1 && m.eeff <= section_.er))
                refuse_dispersed(f_hz, "an effective permittivity outside 1 to er");
        if (!roughly_ordered(d.even.z0_ohm, d.odd.z0_ohm))
            refuse_dispersed(f_hz, "an even-mode impedance below the odd mode's");
        line_result r;
        r.mode_count = 2;
        const double rs =
            rough_surface_resistance_ohm(section_.rho_ohm_m, surface_of(section_), f_hz);
        // Both losses are worked out from the static values, even though the values at f are
        // passed on beside them. dz is zero for a strip without thickness.
        auto mode = [&](const quasi_static_line& st, const dispersed_line& at_f, double dz) {
            return mode_values{st.z0_ohm,
                               st.eeff,
                               at_f.z0_ohm,
                               at_f.eeff,
                               incremental_inductance_loss_np_per_m(dz, st.z0_ohm, rs),
                               dielectric_loss_np_per_m(st, section_.er, section_.tand, f_hz)};
        };
        r.modes[0] = mode(statics_.even, d.even, dz_even_);
        r.modes[1] = mode(statics_.odd, d.odd, dz_odd_);
        r.rlgc = coupled_rlgc_from_modes(r.modes[0], r.modes[1]);
        return r;
    }

    // Reports use beyond the stated ranges without stopping the calculation; impossible values are
    // refused in at() and check_modes instead.
    std::vector<range_note> out_of_range(double f_hz) const override {
        std::vector<range_note> notes;
        const double u = section_.w_m / section_.h_m;
        const double g = section_.s_m / section_.h_m;
        if (!coupled_static_in_range(u, g, section_.er))
            notes.push_back({"Kirschning-Jansen coupled microstrip",
                             "0.1 <= W/h <= 10, 0.1 <= s/h <= 10, 1 <= er <= 18",
                             "W/h " + note_number(u) + ", s/h " + note_number(g) + ", er " +
                                 note_number(section_.er)});
        if (section_.s_m > 10 * section_.h_m) {
            const coupled_dispersed_modes d = dispersed(f_hz);
            // The strict order is tested here, while at() lets a small reversal pass at such gaps.
            // Either the static or the dispersed pair can trip it, hence the dispersion at f.
            if (!ordered(statics_.even.z0_ohm, statics_.odd.z0_ohm) ||
                !ordered(d.even.z0_ohm, d.odd.z0_ohm))
                notes.push_back({"Kirschning-Jansen coupled microstrip coupling", "s/h <= 10",
                                 "s/h " + note_number(g),
                                 "the strips are two single lines within the fit's accuracy; "
                                 "its coupling there has the wrong sign (Ze < Zo)"});
        }
        if (kj_ && !coupled_dispersion_in_range(f_hz, section_.h_m))
            notes.push_back({"Kirschning-Jansen coupled dispersion", "f*h <= 15 GHz*mm",
                             "f*h " + note_number(normalised_frequency_ghz_mm(f_hz, section_.h_m)) +
                                 " GHz*mm"});
        if (auto n = thin_conductor_note("Wheeler incremental-inductance conductor loss", section_,
                                         f_hz))
            notes.push_back(*n);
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

    // Far outside the stated range the fit gives modes no pair of strips has: a permittivity
    // outside [1, er], an even-mode impedance below the odd mode's (the even mode's
    // capacitances are the smaller, C_e = C11 + C12 <= C_o = C11 - C12 with C12 <= 0, in air
    // and on the substrate alike), or an impedance that falls as the walls recede into the
    // metal (a negative conductor loss by Wheeler's rule).
    void check_modes() const {
        const quasi_static_line& e = statics_.even;
        const quasi_static_line& o = statics_.odd;
        for (const quasi_static_line& m : {e, o})
            if (!(m.eeff >= 1 && m.eeff <= section_.er && m.z0_ohm > 0 && std::isfinite(m.z0_ohm)))
                refuse("an effective permittivity outside 1 to er");
        if (!roughly_ordered(e.z0_ohm, o.z0_ohm))
            refuse("an even-mode impedance below the odd mode's");
        // Zero must pass: both derivatives keep it when t = 0. A NaN fails the comparison and is
        // refused.
        if (!(dz_even_ >= 0 && dz_odd_ >= 0)) refuse("a negative conductor loss");
    }

  private:
    coupled_dispersed_modes dispersed(double f_hz) const {
        if (kj_) return kj_->at(f_hz);
        if (dispersion_ == dispersion_model::hammerstad_jensen)
            return coupled_hammerstad_jensen(section_.er, section_.h_m, statics_, f_hz);
        return {{statics_.even.z0_ohm, statics_.even.eeff},
                {statics_.odd.z0_ohm, statics_.odd.eeff}};
    }

    [[noreturn]] void refuse_dispersed(double f_hz, const std::string& what) const {
        // Two names suffice: with dispersion none, at() sees the same static values that
        // check_modes accepted before the factory released the solver, so its tests pass.
        const bool kj = dispersion_ == dispersion_model::kirschning_jansen;
        throw model_error(
            std::string("{dispersion} ") + (kj ? "kirschning-jansen" : "hammerstad-jensen") +
            ": the coupled " + "dispersion gives " + what + " at W/h " +
            note_number(section_.w_m / section_.h_m) + ", s/h " +
            note_number(section_.s_m / section_.h_m) + ", er " + note_number(section_.er) +
            ", f*h " + note_number(normalised_frequency_ghz_mm(f_hz, section_.h_m)) + " GHz*mm" +
            (kj ? " (its stated range is f*h <= 15 GHz*mm)" : "") +
            "; {dispersion} none gives the static values");
    }

    // The even-mode impedance is at least the odd mode's, within the rounding of the two
    // fits' arithmetic.
    static bool ordered(double z_even, double z_odd) { return z_even >= z_odd * (1 - 1e-12); }

    // Beyond s/h = 10, the stated range, the fit's coupling falls below its accuracy, and from
    // s/h of a few hundred its static modes take the wrong order by up to 3e-7 of Zo (over
    // W/h >= 0.01, er <= 100): the modes are the single line's within that, which is not
    // refused (out_of_range says so); a reversal larger than 1e-6 is.
    bool roughly_ordered(double z_even, double z_odd) const {
        // With s/h = 20 and Zo = 100 ohm, Ze = 99.99995 ohm passes and 99.999 ohm is refused; at
        // s/h = 10 or below both are refused.
        if (section_.s_m <= 10 * section_.h_m) return ordered(z_even, z_odd);
        return z_even >= z_odd * (1 - 1e-6);
    }

    // The options whose ratios lie outside the stated range (both dimensions when neither
    // does), the values and the range.
    [[noreturn]] void refuse(const std::string& what) const {
        const double u = section_.w_m / section_.h_m;
        const double g = section_.s_m / section_.h_m;
        std::string options;
        auto name = [&options](const char* option) {
            options += options.empty() ? option : std::string(", ") + option;
        };
        // W/h = 0.05 with s/h = 1 and er = 10 names {w} alone. No lower bound on er is tested, as
        // the factory refuses er below 1.
        if (!(u >= 0.1 && u <= 10)) name("{w}");
        if (!(g >= 0.1 && g <= 10)) name("{s}");
        if (!(section_.er <= 18)) name("{er}");
        if (options.empty()) options = "{w}, {s}";
        throw model_error(options + ": the Kirschning-Jansen coupled-microstrip fit gives " + what +
                          " at W/h " + note_number(u) + ", s/h " + note_number(g) + ", er " +
                          note_number(section_.er) +
                          " (its stated range is 0.1 <= W/h <= 10, 0.1 <= s/h <= 10, 1 <= er <= "
                          "18)");
    }

    line_section section_;
    dispersion_model dispersion_;
    coupled_static_modes statics_;
    std::optional<coupled_kirschning_jansen> kj_;
    // Change of each mode's air impedance per metre of wall recession, in ohm/m; zero for t = 0.
    double dz_even_ = 0;
    double dz_odd_ = 0;
};

} // namespace

// Negated comparisons make NaN dimensions fail along with zero and negative ones. The checks
// precede construction because the constructor divides by h and its fits take logarithms and
// powers of s/h.
std::unique_ptr<line_solver> make_coupled_microstrip_solver(const line_section& section,
                                                            const model_options& options) {
    if (!(section.h_m > 0))
        throw model_error("{h}: a coupled microstrip needs a substrate above zero");
    if (!(section.w_m > 0)) throw model_error("{w}: the strip width must be above zero");
    if (!(section.s_m > 0)) throw model_error("{s}: the gap between the strips must be above zero");
    if (!(section.er >= 1)) throw model_error("{er}: the permittivity must be at least 1");
    if (!(section.t_m >= 0)) throw model_error("{t}: the strip thickness cannot be negative");
    if (!(section.t_m < section.s_m))
        throw model_error("{t}: the strip thickness must be smaller than the gap {s}");
    if (section.t_m > section.h_m)
        throw model_error("{t}: the strip is thicker than the substrate; the thickness "
                          "correction holds for a strip thinner than its substrate");
    // The constructor can itself throw model_error from the mode impedance fit. check_modes needs
    // the finished static modes and derivatives, so it runs last, before the solver is handed out.
    auto solver = std::make_unique<coupled_microstrip_solver>(section, options);
    solver->check_modes();
    return solver;
}

} // namespace lines
