/*
 * Writes ln k² and ln k'² as sums of logarithms, one term per factor of the cross ratio. In the
 * substrate each sinh or tanh is split into its exponential, cancelled by hand between factors,
 * and a remainder from ln_e and ln_d, so that a thin substrate overflows nothing.
 */
#include "lines/coplanar/coplanar_moduli.hpp"

#include <cmath>

#include "lines/constants.hpp"

namespace lines {

namespace {

// ln(1 − e^(−2x)) for x > 0, accurate at both ends.
double ln_e(double x) {
    // The branches meet near e^(−2x) = 1/2 (0.497 at x = 0.35): below, expm1 keeps the small
    // difference from 1; above, log1p keeps the small exponential.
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
    // The exponentials of the sinh factors leave only −2G in ln k², because B − A − G = 0, and
    // cancel entirely in ln k'².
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

} // namespace lines
