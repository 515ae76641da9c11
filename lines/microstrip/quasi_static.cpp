/*
 * Evaluates the static line: the thickness correction widens W/h into two ratios, and the
 * zero-thickness formulas are then applied to these and combined.
 */
#include "lines/microstrip/quasi_static.hpp"

#include <cmath>

#include "lines/constants.hpp"

namespace lines {

double air_impedance_ohm(double x) {
    // F runs from 6 for a narrow strip to 2π for a wide one, where the impedance tends to η0/x.
    const double F = 6 + (2 * pi - 6) * std::exp(-std::pow(30.666 / x, 0.7528));
    const double two_over_x = 2 / x;
    return eta0_ohm / (2 * pi) * std::log(F / x + std::sqrt(1 + two_over_x * two_over_x));
}

double thin_strip_eeff(double x, double er) {
    const double x2 = x * x;
    const double x52 = x / 52;
    const double x181 = x / 18.1;
    const double a = 1 + std::log((x2 * x2 + x52 * x52) / (x2 * x2 + 0.432)) / 49 +
                     std::log(1 + x181 * x181 * x181) / 18.7;
    // er >= 1 keeps the base of this power positive.
    const double b = 0.564 * std::pow((er - 0.9) / (er + 3), 0.053);
    // At er = 1 the second term drops out and the result is exactly 1; x = 1 with er = 4 gives
    // about 2.91.
    return (er + 1) / 2 + (er - 1) / 2 * std::pow(1 + 10 / x, -a * b);
}

corrected_ratios thickness_corrected_ratios(double u, double t_over_h, double er) {
    // Without this, a zero thickness would divide by zero below.
    if (!(t_over_h > 0)) return {u, u};
    const double th = std::tanh(std::sqrt(6.517 * u));
    const double du1 = t_over_h / pi * std::log(1 + 4 * std::numbers::e / t_over_h * (th * th));
    // At er = 1 this equals du1; a high er brings it towards half of du1.
    const double dur = du1 * (1 + 1 / std::cosh(std::sqrt(er - 1))) / 2;
    return {u + du1, u + dur};
}

quasi_static_line quasi_static(double er, double w_m, double h_m, double t_m) {
    const double u = w_m / h_m;
    const corrected_ratios r = thickness_corrected_ratios(u, t_m / h_m, er);
    const double e = thin_strip_eeff(r.ur, er);
    const double z_ur = air_impedance_ohm(r.ur);
    // Equal ratios need no second evaluation.
    const double ratio = r.u1 == r.ur ? 1.0 : air_impedance_ohm(r.u1) / z_ur;
    return {z_ur / std::sqrt(e), e * ratio * ratio};
}

bool quasi_static_in_range(double u, double er) {
    return u >= 0.01 && u <= 100 && er <= 128;
}

} // namespace lines
