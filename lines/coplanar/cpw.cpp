#include "lines/coplanar/cpw.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "lines/constants.hpp"
#include "lines/coplanar/backed_coplanar_mapping.hpp"
#include "lines/coplanar/cpw_mapping.hpp"
#include "lines/incremental_inductance.hpp"
#include "lines/microstrip/losses.hpp"
#include "lines/note_text.hpp"
#include "lines/propagation.hpp"
#include "numerics/elliptic.hpp"

namespace lines {

frankel_dispersion::frankel_dispersion(double er, double w_m, double g_m, double h_m,
                                       double z0q_ohm, double eeff_q)
    : z_air_ohm_(z0q_ohm * std::sqrt(eeff_q)), root_q_(std::sqrt(eeff_q)),
      root_span_(std::sqrt(er) - std::sqrt(eeff_q)) {
    const double p = std::log(w_m / h_m);
    const double u = 0.54 - 0.64 * p + 0.015 * p * p;
    const double v = 0.43 - 0.86 * p + 0.54 * p * p;
    a_ = std::exp(u * std::log(w_m / g_m) + v);
    // er = 1: no surface wave, no dispersion (f_TE = ∞).
    ln_f_te_ = er > 1 ? std::log(speed_of_light_m_per_s / (4 * h_m * std::sqrt(er - 1))) : HUGE_VAL;
}

frankel_dispersion::values frankel_dispersion::at(double f_hz) const {
    if (!(f_hz > 0) || ln_f_te_ == HUGE_VAL) return {z_air_ohm_ / root_q_, root_q_ * root_q_};
    const double root =
        root_q_ + root_span_ / (1 + a_ * std::exp(-1.8 * (std::log(f_hz) - ln_f_te_)));
    return {z_air_ohm_ / root, root * root};
}

namespace {

// ∂Z_air/∂n of Wheeler's rule on the thin-strip mapping, each edge's recession weighted by
// the stopping-distance factor of H. E. Owyang and T. T. Wu ("The approximate parameters of
// slot lines and their complement", IRE Trans. Antennas Propagat., vol. AP-6, pp. 49-55,
// 1958), as Gupta et al. (1996, ch. 7) give their conductor loss of cpw:
//     αc = Rs √εeff / (480π K(k) K(k') (1 − k²)) · {F_a π/a + F_b π/b},  k = a/b,
//     F_a = 1 + ln(8π a (1 − k) / (t (1 + k)))/π,  F_b = 1 + ln(8π b (1 − k) / (t (1 + k)))/π.
// Written as the rule, their sum is F_a (−∂Z_air/∂a) + F_b ∂Z_air/∂b for semi-infinite grounds
// over a thick substrate, which it gives exactly; the same weights carry it to the finite
// substrate, the ground plane of gcpw (a flat wall, weight 1) and a finite ground's outer
// edge c (weight F_b with b/c in place of k and c in place of b). Each weight is at least 1,
// that of a flat wall.
double edge_weighted_recession(const line_section& s) {
    const bool backed = s.type == line_type::gcpw;
    const double a0 = s.w_m / 2, b0 = a0 + s.g_m;
    const double c0 = s.ground_w_m > 0 ? b0 + s.ground_w_m : 0;
    auto z_air = [&](double a, double b, double c, double h) {
        const double wg = c > 0 ? c - b : 0;
        const double ra = numerics::elliptic_k_ratio(air_modulus(a, b - a, wg));
        if (!backed) return eta0_ohm / (4 * ra);
        return eta0_ohm / (2 * (ra + backed_finite_ground_ratio(a, b - a, wg, h)));
    };
    auto weight = [&](double x, double k) {
        return std::max(1.0, 1 + std::log(8 * pi * x * (1 - k) / (s.t_m * (1 + k))) / pi);
    };
    double step = 1e-4 * std::min(a0, s.g_m);
    if (c0 > 0) step = std::min(step, 1e-4 * s.ground_w_m);
    const double k = a0 / b0;
    double sum = weight(a0, k) * recession_derivative_ohm_per_m(
                                     [&](double n) { return z_air(a0 - n, b0, c0, s.h_m); }, step) +
                 weight(b0, k) * recession_derivative_ohm_per_m(
                                     [&](double n) { return z_air(a0, b0 + n, c0, s.h_m); }, step);
    if (c0 > 0)
        sum +=
            weight(c0, b0 / c0) * recession_derivative_ohm_per_m(
                                      [&](double n) { return z_air(a0, b0, c0 - n, s.h_m); }, step);
    if (backed)
        sum += recession_derivative_ohm_per_m(
            [&](double n) { return z_air(a0, b0, c0, s.h_m + n); }, 1e-4 * s.h_m);
    return sum;
}

class cpw_solver final : public line_solver {
  public:
    cpw_solver(const line_section& s, const model_options& o)
        : section_(s), backed_(s.type == line_type::gcpw), statics_(static_of(s)) {
        if (o.dispersion != dispersion_model::none)
            frankel_.emplace(s.er, s.w_m, s.g_m, s.h_m, statics_.z0_ohm, statics_.eeff);
        if (s.t_m > 0 && s.rho_ohm_m > 0) dz_air_ = edge_weighted_recession(s);
    }

    line_result at(double f_hz) const override {
        line_result r;
        r.mode_count = 1;
        mode_values& m = r.modes[0];
        m.z0_static_ohm = m.z0_ohm = statics_.z0_ohm;
        m.eeff_static = m.eeff = statics_.eeff;
        if (frankel_) {
            const frankel_dispersion::values v = frankel_->at(f_hz);
            m.z0_ohm = v.z0_ohm;
            m.eeff = v.eeff;
        }
        const quasi_static_line qs{statics_.z0_ohm, statics_.eeff};
        m.alpha_c_np_per_m = incremental_inductance_loss_np_per_m(
            dz_air_, qs.z0_ohm,
            rough_surface_resistance_ohm(section_.rho_ohm_m, surface_of(section_), f_hz));
        m.alpha_d_np_per_m = dielectric_loss_np_per_m(qs, section_.er, section_.tand, f_hz);
        const per_unit_length p =
            per_unit_length_values(m.z0_ohm, m.eeff, m.alpha_c_np_per_m, m.alpha_d_np_per_m);
        r.rlgc = single_line_rlgc(p);
        return r;
    }

    std::vector<range_note> out_of_range(double f_hz) const override {
        std::vector<range_note> notes;
        const line_section& s = section_;
        // At f = 0 no dispersion model is used: the values are the quasi-static ones.
        if (frankel_ && s.er > 1 && f_hz > 0) {
            const double f_te = speed_of_light_m_per_s / (4 * s.h_m * std::sqrt(s.er - 1));
            const double wh = s.w_m / s.h_m;
            const double gh = s.g_m / s.h_m;
            if (!(wh >= 0.1 && wh <= 5 && gh >= 0.1 && gh <= 5 && s.er >= 1.5 && s.er <= 50 &&
                  f_hz <= 10 * f_te))
                notes.push_back({"Frankel coplanar dispersion",
                                 "0.1 <= w/h <= 5, 0.1 <= g/h <= 5, 1.5 <= er <= 50, f <= 10 f_TE",
                                 "w/h " + note_number(wh) + ", g/h " + note_number(gh) + ", er " +
                                     note_number(s.er) + ", f/f_TE " + note_number(f_hz / f_te)});
        }
        // The slits' walls are exact in the slit; measured against the field solver the line
        // holds to 2.1 % up to t = 0.5 g (tests/validation), and was not measured beyond.
        if (s.t_m > 0.5 * s.g_m)
            notes.push_back({"thick-slit coplanar thickness correction", "t <= 0.5 g",
                             "t/g " + note_number(s.t_m / s.g_m)});
        if (auto n = thin_conductor_note("Owyang-Wu conductor loss", s, f_hz)) notes.push_back(*n);
        return notes;
    }

    std::vector<std::string> models() const override {
        return {backed_ ? (section_.ground_w_m > 0
                               ? "impedance and effective permittivity: conformal mapping with the "
                                 "ground plane, Ghione and Naldi (1987); in the substrate the "
                                 "Schwarz-Christoffel integral of the finite grounds and the "
                                 "plane, computed by quadrature"
                               : "impedance and effective permittivity: conformal mapping with the "
                                 "ground plane, Ghione and Naldi (1987)")
                        : "impedance and effective permittivity: conformal mapping on a finite "
                          "substrate, Ghione and Naldi (1984, 1987), Wen (1969)",
                "strip thickness: the exact Schwarz-Christoffel map of the thick slits",
                frankel_ ? "dispersion: Frankel, Gupta, Valdmanis and Mourou (1991)"
                         : "dispersion: none (the quasi-static values)",
                "conductor loss: Owyang and Wu (1958) as the incremental-inductance rule of "
                "Wheeler (1942)",
                "dielectric loss: the filling-factor formula"};
    }

  private:
    coplanar_static static_of(const line_section& s) const {
        return backed_ ? gcpw_static(s.er, s.w_m, s.g_m, s.ground_w_m, s.h_m, s.t_m)
                       : cpw_static(s.er, s.w_m, s.g_m, s.ground_w_m, s.h_m, s.t_m);
    }

    line_section section_;
    bool backed_;
    coplanar_static statics_;
    std::optional<frankel_dispersion> frankel_;
    double dz_air_ = 0;
};

} // namespace

std::unique_ptr<line_solver> make_cpw_solver(const line_section& section,
                                             const model_options& options) {
    const char* name =
        section.type == line_type::gcpw ? "a grounded coplanar waveguide" : "a coplanar waveguide";
    if (section.type != line_type::cpw && section.type != line_type::gcpw)
        throw model_error("{line}: the coplanar solver takes cpw or gcpw");
    if (!(section.h_m > 0))
        throw model_error(std::string("{h}: ") + name + " needs a substrate above zero");
    if (!(section.w_m > 0)) throw model_error("{w}: the strip width must be above zero");
    if (!(section.g_m > 0))
        throw model_error("{g}: the gap to the coplanar grounds must be above zero");
    if (!(section.ground_w_m >= 0))
        throw model_error("{ground-w}: the width of the coplanar grounds cannot be negative");
    if (!(section.er >= 1)) throw model_error("{er}: the permittivity must be at least 1");
    if (!(section.t_m >= 0)) throw model_error("{t}: the strip thickness cannot be negative");
    if (!(section.t_m < section.g_m))
        throw model_error("{t}: the strip thickness must be smaller than the gap {g}");
    if (options.dispersion == dispersion_model::hammerstad_jensen)
        throw model_error("{dispersion} hammerstad-jensen: a microstrip model; cpw and gcpw take "
                          "Frankel's (the default) or none");
    return std::make_unique<cpw_solver>(section, options);
}

} // namespace lines
