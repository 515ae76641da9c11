#include "lines/stripline/broadside_stripline.hpp"

#include <algorithm>
#include <cmath>

#include "lines/constants.hpp"
#include "lines/note_text.hpp"
#include "lines/propagation.hpp"
#include "lines/stripline/stripline_checks.hpp"
#include "lines/stripline/stripline_losses.hpp"
#include "numerics/brent_root.hpp"
#include "numerics/elliptic.hpp"

namespace lines {

namespace {

// Cohn's width of the modulus k = 1 − ε (s/b < k < 1), as w/b, from ln ε; it rises from
// 0 at k = s/b to infinity as ε goes to 0. With R² = k (k − s/b)/(1 − k s/b),
//   1 − R² = (1 − k²)/(1 − k s/b),  1 − (R/k)² = (s/b)(1 − k²)/(k (1 − k s/b)),
// and 1 − k² = ε (2 − ε), so that no logarithm takes a difference of nearly equal numbers
// however close k lies to 1.
double broadside_width_ratio(double ln_eps, double sb) {
    const double eps = std::exp(ln_eps), k = 1 - eps;
    const double one_minus_k2 = eps * (2 - eps), tail = 1 - k * sb;
    // (k − s/b may round below zero at the bracket's end, where the width is zero.)
    const double r = std::sqrt(std::max(0.0, k * (k - sb) / tail)), rk = r / k;
    const double ln_one_minus_r = std::log(one_minus_k2 / (tail * (1 + r)));
    const double ln_one_minus_rk = std::log(sb * one_minus_k2 / (k * tail * (1 + rk)));
    return (std::log1p(r) - ln_one_minus_r - sb * (std::log1p(rk) - ln_one_minus_rk)) / pi;
}

class broadside_stripline_solver final : public line_solver {
  public:
    explicit broadside_stripline_solver(const line_section& s) : s_(s) {
        const double b = s.h_m + s.layer_gap_m + s.h_above_m;
        const mode_capacitances c = cohn_broadside_capacitances(s.w_m, s.layer_gap_m, b);
        const double root = std::sqrt(s.er);
        z0_[0] = eta0_ohm / (root * c.even);
        z0_[1] = eta0_ohm / (root * c.odd);
    }

    line_result at(double f_hz) const override {
        line_result r;
        r.mode_count = 2;
        const double alpha_d = filled_dielectric_loss_np_per_m(s_.er, s_.tand, f_hz);
        for (int mode = 0; mode < 2; ++mode) {
            mode_values& m = r.modes[mode];
            m.z0_static_ohm = m.z0_ohm = z0_[mode];
            m.eeff_static = m.eeff = s_.er;
            m.alpha_c_np_per_m = 0; // thin strips: no conductor loss (the tool warns)
            m.alpha_d_np_per_m = alpha_d;
        }
        r.rlgc = coupled_rlgc_from_modes(r.modes[0], r.modes[1]);
        return r;
    }

    std::vector<range_note> out_of_range(double /*f_hz*/) const override {
        if (s_.w_m >= s_.layer_gap_m) return {};
        return {{"Cohn broadside-coupled stripline", "w >= s (the layer gap)",
                 "w/s " + note_number(s_.w_m / s_.layer_gap_m),
                 "the even-mode impedance is underestimated"}};
    }

    std::vector<std::string> models() const override {
        return {"even and odd modes: Cohn (1960), thin strips one above the other, centred",
                "conductor loss: none (thin strips)", "dielectric loss per mode: filling factor 1"};
    }

  private:
    line_section s_;
    double z0_[2] = {0, 0};
};

} // namespace

mode_capacitances cohn_broadside_capacitances(double w_m, double s_m, double b_m) {
    const double sb = s_m / b_m, wb = w_m / b_m;
    auto residual = [&](double ln_eps) { return broadside_width_ratio(ln_eps, sb) - wb; };
    // ε from 1e-300 (a strip some 200 b wide) to 1 − s/b (no width).
    const double lo = std::log(1e-300), hi = std::log1p(-sb);
    const double f_lo = residual(lo), f_hi = residual(hi);
    int iterations = 0;
    const std::optional<double> ln_eps =
        f_lo > 0 && f_hi <= 0
            ? numerics::brent_root(residual, lo, hi, f_lo, f_hi, 1e-14, iterations)
            : std::nullopt;
    if (!ln_eps)
        throw model_error("broadside stripline: Cohn's mapping cannot hold strips this wide beside "
                          "their layer gap ({w}, {layer-gap}) in double precision; this pair "
                          "takes {solver} field");
    const double eps = std::exp(*ln_eps);
    const double ln_2_minus = std::log(2 - eps);
    const numerics::modulus m{2 * std::log1p(-eps), *ln_eps + ln_2_minus};
    // C/(ε0 εr) = η0/(√εr Z): even 2 K(k)/K(k'), odd 4 artanh(k) / (π s/b) with
    // artanh k = ½ ln((2 − ε)/ε).
    return {2 * numerics::elliptic_k_ratio(m), 2 * (ln_2_minus - *ln_eps) / (pi * sb)};
}

std::unique_ptr<line_solver> make_broadside_stripline_solver(const line_section& section,
                                                             const model_options& /*options*/) {
    check_stripline_section(section);
    if (!(section.layer_gap_m > 0) || !std::isfinite(section.layer_gap_m))
        throw model_error("broadside stripline: {layer-gap} must be positive");
    if (!(section.offset_m >= 0) || !std::isfinite(section.offset_m))
        throw model_error("broadside stripline: {offset} must not be negative");
    if (section.offset_m != 0)
        throw model_error("broadside stripline: the closed form is Cohn's of strips one above the "
                          "other ({offset} 0); an offset pair takes {solver} field");
    if (section.h_above_m != section.h_m)
        throw model_error("broadside stripline: the closed form is Cohn's of a pair centred "
                          "between the planes ({h-above} equal to {h}); this pair takes {solver} "
                          "field");
    // Far narrower than their layer gap the strips' edges see each other and the mapping fails
    // (at w = s/10 it gives Ze below Zo); at w = s/2 it is 2.6 % off.
    if (section.w_m < 0.5 * section.layer_gap_m)
        throw model_error("broadside stripline: Cohn's closed form holds strips at least half as "
                          "wide as their layer gap ({w} >= {layer-gap}/2); this pair takes "
                          "{solver} field");
    if (section.t_m != 0)
        throw model_error("broadside stripline: the closed form is Cohn's of thin strips ({t} 0); "
                          "thick strips take {solver} field");
    return std::make_unique<broadside_stripline_solver>(section);
}

} // namespace lines
