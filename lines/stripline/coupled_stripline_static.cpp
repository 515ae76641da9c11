#include "lines/stripline/coupled_stripline_static.hpp"

#include <algorithm>
#include <cmath>

#include "lines/constants.hpp"
#include "lines/stripline/stripline_static.hpp"
#include "lines/thick_slit.hpp"

namespace lines {

namespace {

// ln(e^a + e^b) without overflow.
double log_add(double a, double b) {
    const double hi = std::max(a, b), lo = std::min(a, b);
    return hi + std::log1p(std::exp(lo - hi));
}

// ln(tanh y − tanh x) for y > x ≥ 0: tanh y − tanh x = 4 sinh(y − x) e^(−x−y) /
// ((1 + e^−2x)(1 + e^−2y)), with sinh d e^(−x−y) = e^(−2x) (1 − e^(−2d))/2 (d = y − x), so
// that no sum of large terms cancels when both strips' edges lie far out (x, y ≫ 1).
double log_tanh_difference(double y, double x) {
    const double d = y - x;
    const double log_one_minus =
        d > 0.35 ? std::log1p(-std::exp(-2 * d)) : std::log(-std::expm1(-2 * d));
    return std::log(2.0) - 2 * x + log_one_minus - std::log1p(std::exp(-2 * x)) -
           std::log1p(std::exp(-2 * y));
}

} // namespace

mode_capacitances cohn_coupled_thin_capacitances(double w_m, double s_m, double b_m) {
    const double a = pi * w_m / (2 * b_m);
    const double c = pi * (w_m + s_m) / (2 * b_m);
    const double t1 = std::tanh(a), t2 = std::tanh(c);
    // ke'² = (1 − t1 t2)(1 + t1 t2), 1 − t1 t2 = (1 − t1) + t1 (1 − t2).
    const double log_one_minus_ke =
        log_add(log_one_minus_tanh(a), std::log(t1) + log_one_minus_tanh(c));
    const double ke = t1 * t2;
    const double ln_kep = 0.5 * (log_one_minus_ke + std::log1p(ke));
    // ko'² = (t2 − t1)(t2 + t1)/t2².
    const double ko = t1 / t2;
    const double ln_kop = 0.5 * (log_tanh_difference(c, a) + std::log(t2 + t1) - 2 * std::log(t2));
    return {capacitance_of_modulus(ke, ln_kep), capacitance_of_modulus(ko, ln_kop)};
}

double thick_edge_fringing(double x) {
    if (!(x > 0)) return 2 * std::log(2.0);
    const double y = 1 / (1 - x);
    return (y + 1) * std::log(y + 1) - (y - 1) * std::log(y - 1);
}

mode_capacitances cohn_coupled_capacitances(double w_m, double s_m, double t_m, double h_m) {
    const double b = 2 * h_m + t_m;
    const mode_capacitances thin = cohn_coupled_thin_capacitances(w_m, s_m, b);
    if (!(t_m > 0)) return thin;
    const double single_thin = cohn_centred_capacitance(w_m, b);
    const double single_thick = stripline_capacitance(w_m, t_m, h_m, h_m);
    const double ratio = thick_edge_fringing(t_m / b) / thick_edge_fringing(0);
    // The odd mode's gap is a slit between the strips (lines/thick_slit.hpp), its middle an
    // electric wall: each strip gains twice the slit's excess, and the outer edge half the
    // single strip's gain from its thickness. Cohn's correction leaves out the slit's walls,
    // this one the inner edges' fringing apart from the slit: each is low where the other
    // holds, so the larger is taken.
    const double odd_slit =
        thin.odd + 0.5 * (single_thick - single_thin) + 2 * thick_slit_excess(t_m / s_m);
    return {single_thick - ratio * (single_thin - thin.even),
            std::max(single_thick + ratio * (thin.odd - single_thin), odd_slit)};
}

} // namespace lines
