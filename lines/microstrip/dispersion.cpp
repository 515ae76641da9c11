/*
 * Carries the quasi-static impedance and effective permittivity of a microstrip to a given
 * frequency by one of two closed-form models. The Kirschning-Jansen constructor folds what depends
 * on u and er alone into member coefficients. at_with_exponent then combines these with fn, and
 * finds the permittivity first because R13 of the impedance needs it. The Hammerstad-Jensen model
 * keeps no state and is a single function. In both, the permittivity moves from its static value
 * towards er as the frequency grows.
 */
#include "lines/microstrip/dispersion.hpp"

#include <algorithm>
#include <cmath>

#include "lines/constants.hpp"

namespace lines {

namespace {

double square(double x) {
    return x * x;
}

} // namespace

// The powers of er and u share one logarithm each: x^b = exp(b ln x); the integer powers
// are products.
kirschning_jansen::kirschning_jansen(double u, double er, double h_m, quasi_static_line qs)
    : u_(u), er_(er), h_m_(h_m), eeff_s_(qs.eeff), z0s_(qs.z0_ohm) {
    // u and er must be above zero, as these logarithms carry the real powers below.
    const double ln_er = std::log(er);
    const double ln_u = std::log(u);
    p1_const_ = 0.27488 - 0.065683 * std::exp(-8.7513 * u);
    p2_ = 0.33622 * (1 - std::exp(-0.03442 * er));
    p3_const_ = 0.0363 * std::exp(-4.6 * u);
    p4_ = 1 + 2.751 * (1 - std::exp(-square(square(square(er / 15.916)))));

    const double u2 = u * u;
    const double r1 = std::min(0.03891 * std::exp(1.4 * ln_er), 20.0);
    // u^7 grows fast: at u = 10 the product is about 2.7e6, so the cap applies and exp(-R2) is
    // about 2e-9.
    const double r2 = std::min(0.2671 * (u2 * u2 * u2 * u), 20.0);
    const double r3 = 4.766 * std::exp(-3.228 * std::exp(0.641 * ln_u));
    const double r4 = 0.016 + std::exp(4.524 * (std::log(0.0514) + ln_er));
    const double r6 = std::min(22.2 * std::exp(1.92 * ln_u), 20.0);
    r3_er_ = 0.004625 * r3 * std::exp(1.674 * ln_er);
    r7_ = 1.206 - 0.3144 * std::exp(-r1) * (1 - std::exp(-r2));
    // (er - 1)^6, which is zero at er = 1, so R9 then vanishes at every frequency.
    const double er6 = square(square(er - 1) * (er - 1));
    // R9 without its factor R5 / (1 + 1.2992 R5).
    r9_const_ = 5.086 * r4 / (0.3838 + 0.386 * r4) * std::exp(-r6) * er6 / (1 + 10 * er6);
    r10_ = 0.00044 * std::exp(2.136 * ln_er) + 0.0184;
    r12_ = 1 / (1 + 0.00245 * u2);
    r16_const_ = 0.0503 * er * er * (1 - std::exp(-square(square(u / 15) * (u / 15))));
    ln_eeff_s_ = std::log(qs.eeff);
}

namespace {

// x^20, x^12 and x^6 by squaring, and x^b for the fixed real b as exp(b ln x) from one
// logarithm of fn: a frequency sweep pays for one log and a few exps per point instead of a
// dozen general powers.
double pow6(double x) {
    const double x3 = x * x * x;
    return x3 * x3;
}

const double ln_38_7 = std::log(38.7);
const double ln_18_365 = std::log(18.365);
const double ln_12_3 = std::log(12.3);

double pow20(double x) {
    const double x5 = x * x * x * x * x;
    const double x10 = x5 * x5;
    return x10 * x10;
}

} // namespace

kirschning_jansen::point kirschning_jansen::at_with_exponent(double f_hz) const {
    // ln fn has no finite value at zero, so the limit is returned directly: R11 and R15 vanish,
    // R16 becomes 1, and R17 reduces to R7 (1 - 1.1241 R12).
    if (f_hz == 0) return {{z0s_, eeff_s_}, r7_ * (1 - 1.1241 * r12_)};
    const double fn = normalised_frequency_ghz_mm(f_hz, h_m_);
    const double ln_fn = std::log(fn);
    // (fn / a)^b = exp(b (ln fn - ln a))
    auto fn_pow = [ln_fn](double ln_a, double b) { return std::exp(b * (ln_fn - ln_a)); };
    const double u = u_;
    const double er = er_;

    const double p1 = p1_const_ + (0.6315 + 0.525 / pow20(1 + 0.0157 * fn)) * u;
    const double p3 = p3_const_ * (1 - std::exp(-fn_pow(ln_38_7, 4.97)));
    // The power 1.5763 of the product (0.1844 + P3 P4) fn is taken on a sum of logarithms, which
    // reuses ln fn.
    const double p = p1 * p2_ * std::exp(1.5763 * (std::log(0.1844 + p3 * p4_) + ln_fn));
    // With er = 4, a static value of 3 and P = 1 this gives 4 - 1/2 = 3.5.
    const double eeff = er - (er - eeff_s_) / (1 + p);

    // r5 holds the sixth power of the ratio; R9 takes its square, the twelfth.
    const double r5 = pow6(fn / 28.843);
    const double r5_sq = r5 * r5;
    const double r8 = 1 + 1.275 * (1 - std::exp(-r3_er_ * fn_pow(ln_18_365, 2.745)));
    const double r9 = r9_const_ * r5_sq / (1 + 1.2992 * r5_sq);
    const double f6 = pow6(fn / 19.47);
    const double r11 = f6 / (1 + 0.0962 * f6);
    const double r13 = 0.9408 * std::exp(r8 * std::log(eeff)) - 0.9603;
    const double r14 = (0.9408 - r9) * std::exp(r8 * ln_eeff_s_) - 0.9603;
    const double r15 = 0.707 * r10_ * fn_pow(ln_12_3, 1.097);
    const double r16 = 1 + r16_const_ * r11;
    const double r17 =
        r7_ * (1 - 1.1241 * r12_ / r16 * std::exp(-0.026 * std::exp(1.15656 * ln_fn) - r15));
    // R13/R14 must be positive: a negative ratio makes the logarithm NaN, and the impedance with
    // it.
    return {{z0s_ * std::exp(r17 * std::log(r13 / r14)), eeff}, r17};
}

// A NaN argument counts as out of range, because its comparison is false.
bool kirschning_jansen_in_range(double u, double er, double f_hz, double h_m) {
    return u >= 0.1 && u <= 100 && er >= 1 && er <= 20 &&
           normalised_frequency_ghz_mm(f_hz, h_m) <= 25;
}

dispersed_line hammerstad_jensen_dispersion(double er, double h_m, quasi_static_line qs,
                                            double f_hz) {
    const double z0s = qs.z0_ohm;
    const double eeff_s = qs.eeff;
    // At er = 1 the static permittivity is 1 too, and the last factor below would be 0/0.
    if (er == 1 || f_hz == 0) return {z0s, eeff_s};
    const double G = pi * pi / 12 * (er - 1) / eeff_s * std::sqrt(2 * pi * z0s / eta0_ohm);
    // Holds the ratio f/fp of the model, not fp itself, so the next line squares it directly.
    const double fp = 2 * mu0_h_per_m * h_m * f_hz / z0s;
    const double eeff = er - (er - eeff_s) / (1 + G * fp * fp);
    return {z0s * std::sqrt(eeff_s / eeff) * (eeff - 1) / (eeff_s - 1), eeff};
}

} // namespace lines
