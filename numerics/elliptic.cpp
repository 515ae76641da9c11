#include "numerics/elliptic.hpp"

#include <cmath>

#include <numbers>

namespace numerics {

namespace {
constexpr double pi = std::numbers::pi;
}

namespace {

// The arithmetic-geometric mean of 1 and x (0 < x <= 1): quadratic convergence, a few
// steps for the moduli that reach it (x >= 1e-8).
double agm_of_one_and(double x) {
    double a = 1;
    double b = x;
    for (int i = 0; i < 32 && a - b > 1e-15 * a; ++i) {
        const double next = (a + b) / 2;
        b = std::sqrt(a * b);
        a = next;
    }
    return (a + b) / 2;
}

// Below this k² the first neglected terms of K(k) = π/2 (1 + k²/4 + …) and
// K(k') = ln(4/k) (1 + O(k²)) are under the rounding of a double.
constexpr double ln_smallest_k2 = -36.8; // ln 1e-16

const double ln4 = std::log(4.0);

} // namespace

double elliptic_k(modulus m) {
    if (m.ln_kp2 < ln_smallest_k2) return ln4 - m.ln_kp2 / 2;
    return pi / (2 * agm_of_one_and(std::exp(m.ln_kp2 / 2)));
}

double elliptic_k_ratio(modulus m) {
    if (m.ln_k2 < ln_smallest_k2) return (pi / 2) / (ln4 - m.ln_k2 / 2);
    if (m.ln_kp2 < ln_smallest_k2) return (ln4 - m.ln_kp2 / 2) / (pi / 2);
    return agm_of_one_and(std::exp(m.ln_k2 / 2)) / agm_of_one_and(std::exp(m.ln_kp2 / 2));
}

} // namespace numerics
