#include "lines/coplanar/cpw_mapping.hpp"

#include <cmath>

#include "lines/constants.hpp"
#include "lines/coplanar/backed_coplanar_mapping.hpp"

namespace lines {

namespace {

// ln(1 − e^(−2x)) for x > 0, accurate at both ends.
double ln_e(double x) {
    return x > 0.35 ? std::log1p(-std::exp(-2 * x)) : std::log(-std::expm1(-2 * x));
}

// ln(1 + e^(−2x)).
double ln_d(double x) {
    return std::log1p(std::exp(-2 * x));
}

} // namespace

numerics::modulus air_modulus(double a, double g, double wg) {
    const double b = a + g;
    if (!(wg > 0)) return {2 * std::log(a / b), std::log(g) + std::log(b + a) - 2 * std::log(b)};
    const double c = b + wg;
    const double common = -std::log(g + wg) - std::log(c + a);
    return {2 * std::log(a / b) + std::log(wg) + std::log(c + b) + common,
            2 * std::log(c / b) + std::log(g) + std::log(b + a) + common};
}

numerics::modulus substrate_modulus(double a, double g, double wg, double h) {
    const double s = pi / (2 * h);
    const double A = s * a;
    const double B = s * (a + g);
    const double G = s * g;
    if (!(wg > 0)) return {-2 * G + 2 * ln_e(A) - 2 * ln_e(B), ln_e(G) + ln_e(B + A) - 2 * ln_e(B)};
    const double W = s * wg;
    const double C = B + W;
    const double common = -ln_e(G + W) - ln_e(C + A);
    return {-2 * G + 2 * ln_e(A) - 2 * ln_e(B) + ln_e(W) + ln_e(C + B) + common,
            2 * ln_e(C) - 2 * ln_e(B) + ln_e(G) + ln_e(B + A) + common};
}

numerics::modulus backed_substrate_modulus(double a, double g, double h) {
    const double s = pi / (2 * h);
    const double A = s * a;
    const double B = s * (a + g);
    return {2 * (ln_e(A) - ln_d(A) - ln_e(B) + ln_d(B)),
            std::log(4.0) - 2 * A + ln_e(s * g) + ln_e(B + A) - 2 * ln_d(A) - 2 * ln_e(B)};
}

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

double coplanar_slit_excess(double t_over_g) {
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

coplanar_static cpw_static(double er, double w, double g, double wg, double h, double t) {
    const double ra = numerics::elliptic_k_ratio(air_modulus(w / 2, g, wg));
    const double r1 = numerics::elliptic_k_ratio(substrate_modulus(w / 2, g, wg, h));
    // The air ratio with both slits' walls: C_air/ε0 = 4 ra_t.
    const double ra_t = ra + 0.5 * coplanar_slit_excess(t / g);
    const double eeff = 1 + (er - 1) / 2 * r1 / ra_t;
    const double z_air = eta0_ohm / (4 * ra_t);
    return {z_air / std::sqrt(eeff), eeff, z_air};
}

coplanar_static gcpw_static(double er, double w, double g, double wg, double h, double t) {
    const double ra = numerics::elliptic_k_ratio(air_modulus(w / 2, g, wg));
    const double r3 = backed_finite_ground_ratio(w / 2, g, wg, h);
    const double slits = 2 * coplanar_slit_excess(t / g); // C/ε0 of both slits' walls
    const double eeff = (ra + er * r3 + slits / 2) / (ra + r3 + slits / 2);
    const double z_air = eta0_ohm / (2 * (r3 + ra) + slits);
    return {z_air / std::sqrt(eeff), eeff, z_air};
}

} // namespace lines
