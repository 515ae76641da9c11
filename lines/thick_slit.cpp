#include "lines/thick_slit.hpp"

#include <algorithm>
#include <cmath>

#include "lines/constants.hpp"

namespace lines {

namespace {

// K(k) and E(k) by the arithmetic-geometric mean (Abramowitz and Stegun 1964, 17.6.1-4):
// K = π/(2 a_N), E = K (1 − Σ 2^(n−1) c_n²), c_0 = k.
struct complete_integrals {
    double k, e;
};
complete_integrals k_and_e(double k, double kp) {
    double a = 1, b = kp, c = k, sum = 0.5 * k * k, weight = 0.5;
    for (int i = 0; i < 40 && c > 1e-17 * a; ++i) {
        const double next = 0.5 * (a + b);
        c = 0.5 * (a - b);
        b = std::sqrt(a * b);
        a = next;
        weight *= 2;
        sum += weight * c * c;
    }
    const double kk = pi / (2 * a);
    return {kk, kk * (1 - sum)};
}

} // namespace

double thick_slit_excess(double t_over_g) {
    if (!(t_over_g > 0)) return 0;
    // t/g rises from 0 at p = 1 to infinity at p = 0; on ln p, bisection to rounding.
    auto depth = [](double ln_p) {
        const double p = std::exp(ln_p), pp = std::sqrt(-std::expm1(2 * ln_p));
        const complete_integrals c = k_and_e(pp, p), d = k_and_e(p, pp);
        return (c.k - c.e) / d.e;
    };
    double lo = -60, hi = 0; // depth(−60) is about 37: beyond every slit a line holds
    for (int i = 0; i < 200 && hi - lo > 1e-15 * std::max(1.0, std::fabs(lo)); ++i) {
        const double mid = 0.5 * (lo + hi);
        (depth(mid) > t_over_g ? lo : hi) = mid;
    }
    const double ln_p = 0.5 * (lo + hi);
    const double pp = std::sqrt(-std::expm1(2 * ln_p));
    return 2 / pi * (std::log(k_and_e(std::exp(ln_p), pp).e) - ln_p);
}

} // namespace lines
