#include "lines/stripline/stripline_static.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "lines/constants.hpp"
#include "lines/line_family.hpp"
#include "numerics/brent_root.hpp"
#include "numerics/jacobi_elliptic.hpp"

namespace lines {

double log_one_minus_tanh(double x) {
    return std::log(2.0) - 2 * x - std::log1p(std::exp(-2 * x));
}

double capacitance_of_modulus(double k, double ln_kp) {
    const double kp = std::exp(ln_kp);
    double k_of_k;
    if (ln_kp < std::log(1e-7)) {
        const double l = std::log(4.0) - ln_kp;
        k_of_k = l + 0.25 * kp * kp * (l - 1);
    } else {
        k_of_k = numerics::complete_k({k, kp});
    }
    return 4 * k_of_k / numerics::complete_k({kp, k});
}

double cohn_centred_capacitance(double w_m, double b_m) {
    const double x = pi * w_m / (2 * b_m);
    // k' = sech x: ln k' = ln 2 − x − ln(1 + e^−2x).
    return capacitance_of_modulus(std::tanh(x), std::log(2.0) - x - std::log1p(std::exp(-2 * x)));
}

double offset_edge_capacitance(double h_below_m, double h_above_m) {
    const double b = h_below_m + h_above_m;
    return (b / h_above_m * std::log(b / h_below_m) + b / h_below_m * std::log(b / h_above_m)) / pi;
}

namespace {

struct rectangle {
    numerics::elliptic_modulus m;
    double k_quarter;  // K
    double kp_quarter; // K'
};

// k, k', K and K' of the rectangle whose sides have the ratio K'/K = lambda, by the theta
// series of the nome q = exp(−π K'/K) (Abramowitz and Stegun 16.38.5-7 and 17.3.17:
// k = θ2²/θ3², k' = θ4²/θ3², K = π θ3²/2), or of q' = exp(−π K/K') with k and k' exchanged
// when lambda < 1, so that the nome never exceeds exp(−π) and five terms suffice.
rectangle rectangle_of_ratio(double lambda) {
    const bool swap = lambda < 1;
    const double q = std::exp(-pi * (swap ? 1 / lambda : lambda));
    const double q2 = q * q, q4 = q2 * q2;
    const double t2 = 2 * std::sqrt(std::sqrt(q)) * (1 + q2 + q4 * q2 + q4 * q4 * q4);
    const double q9 = q4 * q4 * q, q16 = q4 * q4 * q4 * q4;
    const double t3 = 1 + 2 * (q + q4 + q9 + q16);
    const double t4 = 1 + 2 * (-q + q4 - q9 + q16);
    const double a = t2 * t2 / (t3 * t3);
    const double c = t4 * t4 / (t3 * t3);
    const double quarter = pi / 2 * t3 * t3;
    if (swap) return {{c, a}, quarter / lambda, quarter};
    return {{a, c}, quarter, quarter * lambda};
}

// 20-point Gauss-Legendre nodes and weights on (−1, 1), the positive half.
constexpr double gauss_legendre_20[10][2] = {{0.99312859918509492479, 0.017614007139152118312},
                                             {0.96397192727791379127, 0.040601429800386941331},
                                             {0.91223442825132590587, 0.06267204833410906357},
                                             {0.83911697182221882339, 0.083276741576704748725},
                                             {0.74633190646015079261, 0.10193011981724043504},
                                             {0.63605368072651502545, 0.11819453196151841731},
                                             {0.510867001950827098, 0.1316886384491766269},
                                             {0.37370608871541956067, 0.14209610931838205133},
                                             {0.22778585114164507808, 0.14917298647260374679},
                                             {0.076526521133497333755, 0.1527533871307258507}};

// 1 − cd v = k'² sn² v / (dn v (dn v + cn v)), without cancellation near v = 0.
double one_minus_cd(const numerics::jacobi_values& j, double kp) {
    return kp * kp * j.sn * j.sn / (j.dn * (j.dn + j.cn));
}

// The half-width of the strip that the rectangle of ratio lambda maps, for planes b apart and
// a strip at the fraction r = h_below/b ≤ 1/2 of the spacing. Every quantity that tends to
// zero near the corner u = −K of the strip's upper face (where the edge and the channel's end
// crowd when the strip is near the lower plane) is computed from the distance to that corner,
// so that none is a difference of nearly equal numbers.
double offset_half_width_m(double lambda, double r, double b_m) {
    const rectangle rc = rectangle_of_ratio(lambda);
    const double k = rc.m.k, kp = rc.m.kp, kq = rc.k_quarter;
    // The channel's end F at u_F = v_F + iK' with v_F = −K + δ, δ = 2K r; by the
    // quarter-period relations sn v_F = −cd δ, cn v_F = k' sd δ, dn v_F = k' nd δ.
    const numerics::jacobi_values d = numerics::jacobi_functions(2 * kq * r, rc.m, kq);
    const double p = -k * d.cn / d.dn;                             // k sn v_F
    const double p1 = kp * kp / (1 + k) + k * one_minus_cd(d, kp); // 1 + p
    const double cn_f = kp * d.sn / d.dn;
    const double dn_f = kp / d.dn; // 1 − p² = dn² v_F
    // S2 = ∫₀^K sn²/(1 − p² sn²) du. Closing the two faces at the plane of symmetry,
    // ∫_{−K}^{K} (sn u − sn u_C)/(1 − p sn u) du = 0, gives
    //   1 + sn u_C = (K + p (1 + p) S2) / (K + p² S2),  1 − p sn u_C = K / (K + p² S2),
    // whose numerators lie between K/2 and K.
    const double s2 = numerics::complete_third_kind_excess(rc.m, dn_f * dn_f);
    const double den = kq + p * p * s2;
    const double one_plus_sc = (kq + p * p1 * s2) / den;
    // The residue at u_F is −b/π: A = −(b/π) k cn v_F dn v_F / (1 − p sn u_C).
    const double a = -b_m / pi * k * cn_f * dn_f * den / kq;
    // The edge u_C = −K + δ_C: cd δ_C = −sn u_C, so sn² δ_C = c2/d2 with
    // c2 = 1 − sn² u_C and d2 = 1 − k² sn² u_C, and δ_C = F(sn δ_C) (Carlson 1995, eq. 4.5).
    const double sc = one_plus_sc - 1;
    const double c2 = one_plus_sc * (2 - one_plus_sc);
    const double d2 = kp * kp + k * k * c2;
    const double delta_c =
        std::sqrt(c2 / d2) * numerics::carlson_rf(kp * kp * sc * sc / d2, kp * kp / d2, 1);
    // w/2 = A ∫₀^{δ_C} ((1 − cd v) − (1 + sn u_C)) / ((1 − cd v) + (1 + p) cd v) dv with
    // u = −K + v (sn u = −cd v); the integrand is analytic within about 1 of the real axis.
    const int panels = std::max(1, static_cast<int>(std::ceil(delta_c / 0.75)));
    const double half = delta_c / (2 * panels);
    double sum = 0;
    for (int i = 0; i < panels; ++i) {
        const double mid = (2 * i + 1) * half;
        for (const auto& node : gauss_legendre_20) {
            for (double sign : {-1.0, 1.0}) {
                const numerics::jacobi_values j =
                    numerics::jacobi_functions(mid + sign * node[0] * half, rc.m, kq);
                const double omc = one_minus_cd(j, kp);
                const double cd = j.cn / j.dn;
                sum += node[1] * (omc - one_plus_sc) / (omc + p1 * cd);
            }
        }
    }
    return a * sum * half;
}

} // namespace

double offset_thin_capacitance(double w_m, double h_below_m, double h_above_m) {
    double h1 = h_below_m, h2 = h_above_m;
    if (h1 > h2) std::swap(h1, h2); // the mirror image has the same capacitance
    const double c_wide = w_m / h1 + w_m / h2 + 2 * offset_edge_capacitance(h1, h2);
    if (w_m >= 12 * h2) return c_wide;
    // The capacitance lies between the parallel-plate part alone (Thomson's principle with
    // the uniform field under and over the strip as the trial field) and the wide-strip
    // form (the edges' interaction lowers the fringing): a bracket of the root on ln(K'/K).
    const double c_plates = w_m / h1 + w_m / h2;
    if (c_plates > offset_mapping_capacitance_limit) {
        throw model_error("offset stripline: a strip wider than " +
                          std::to_string(static_cast<int>(offset_mapping_capacitance_limit)) +
                          " times its smaller gap to a plane ({h}, {h-above}) and narrower than "
                          "12 times the larger is beyond the conformal mapping in double "
                          "precision");
    }
    const double b = h1 + h2;
    const double r = h1 / b;
    auto residual = [&](double ln_lambda) {
        return offset_half_width_m(std::exp(ln_lambda), r, b) / (w_m / 2) - 1;
    };
    const double lo = std::log(4 / c_wide) - 1e-6; // the two agree to rounding near 12 h2
    const double hi = std::log(4 / std::max(c_plates, 0.01));
    const double f_lo = residual(lo), f_hi = residual(hi);
    if (!(f_lo >= 0 && f_hi <= 0))
        throw model_error("offset stripline: the conformal mapping "
                          "found no modulus for the strip's width");
    int iterations = 0;
    const std::optional<double> ln_lambda =
        numerics::brent_root(residual, lo, hi, f_lo, f_hi, 1e-15, iterations);
    if (!ln_lambda)
        throw model_error("offset stripline: the conformal mapping's modulus did not converge");
    return 4 / std::exp(*ln_lambda);
}

double wheeler_width_increment_m(double w_m, double t_m, double b_m) {
    if (!(t_m > 0)) return 0;
    const double x = t_m / b_m;
    const double m = 2 / (1 + 2.0 / 3 * x / (1 - x));
    const double r = x / (2 - x);
    const double dw_ratio =
        x / (pi * (1 - x)) *
        (1 - 0.5 * std::log(r * r + std::pow(0.0796 * x / (w_m / b_m + 1.1 * x), m)));
    return (b_m - t_m) * dw_ratio;
}

double stripline_capacitance(double w_m, double t_m, double h_below_m, double h_above_m) {
    const double b = h_below_m + t_m + h_above_m;
    const double w_eff = w_m + wheeler_width_increment_m(w_m, t_m, b);
    if (h_below_m == h_above_m) return cohn_centred_capacitance(w_eff, b - t_m);
    return offset_thin_capacitance(w_eff, h_below_m, h_above_m);
}

} // namespace lines
