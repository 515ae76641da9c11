/*
 * Carries the static even and odd modes of a strip pair to a frequency, by either of two models.
 * The class splits the fitted equations of one model into factors of geometry and permittivity,
 * worked out in its constructor, and factors of frequency, worked out in at(). There the
 * permittivities come first because both impedances are written through them. The other model is a
 * plain function that runs the single-line dispersion on each mode with a substituted impedance.
 */
#include "lines/microstrip/coupled_microstrip_dispersion.hpp"

#include <cmath>

namespace lines {

namespace {

double square(double x) {
    return x * x;
}

double pow20(double x) {
    const double x5 = x * x * x * x * x;
    const double x10 = x5 * x5;
    return x10 * x10;
}

// ln a of the fixed (fn / a)^b of the equations.
const double ln_38_7 = std::log(38.7);
const double ln_18 = std::log(18.0);
const double ln_20 = std::log(20.0);
const double ln_15 = std::log(15.0);

} // namespace

// The names follow the paper: p1 … p15 for the permittivities, q11 … q29 for the
// impedances. A term written "_const" or with a suffix naming its variable is the part of
// the paper's term that does not depend on the frequency.
coupled_kirschning_jansen::coupled_kirschning_jansen(double u, double g, double er, double h_m,
                                                     coupled_static_modes statics,
                                                     quasi_static_line single)
    : single_(u, er, h_m, single), u_(u), er_(er), h_m_(h_m), s_(statics),
      ln_eeff_even_s_(std::log(statics.even.eeff)) {
    const double er1 = er - 1;
    p1_const_ = 0.27488 - 0.065683 * std::exp(-8.7513 * u);
    p2_ = 0.33622 * (1 - std::exp(-0.03442 * er));
    p3_const_ = 0.0363 * std::exp(-4.6 * u);
    p4_ = 1 + 2.751 * (1 - std::exp(-std::pow(er / 15.916, 8)));
    p5_ = 0.334 * std::exp(-3.3 * std::pow(er / 15, 3)) + 0.746;
    p7_g_ = 4.069 * std::pow(g, 0.479) *
            std::exp(-1.347 * std::pow(g, 0.595) - 0.17 * std::pow(g, 2.5));
    p8_ = 0.7168 * (1 + 1.076 / (1 + 0.0576 * er1));
    p9_atan_ = 0.7913 * std::atan(2.481 * std::pow(er / 8, 0.946));
    const double p10 = 0.242 * std::pow(er1, 0.55);
    p11_atan_ = 0.6366 * std::atan(1.263 * std::pow(u / 3, 1.629));
    p12_u_ = 1 / (1 + 1.183 * std::pow(u, 1.376));
    const double p13 = 1.695 * p10 / (0.414 + 1.605 * p10);
    p13_exp_ = std::exp(-p13 * std::pow(g, 1.092));

    q11_ = 0.893 * (1 - 0.3 / (1 + 0.7 * er1));
    q12_g_ = 2.121 * std::exp(-2.87 * g) * std::pow(g, 0.902);
    const double q13 = 1 + 0.038 * std::pow(er / 8, 5.1);
    const double er15 = square(square(er / 15));
    // At er = 15, er15 is 1 and the exponent 1 + 1.203 / 2 = 1.6015; it stays below 2.203 however
    // large er is.
    const double q14 = 1 + 1.203 * er15 / (1 + er15);
    q15_const_ = 1.887 * std::exp(-1.5 * std::pow(g, 0.84)) * std::pow(g, q14);
    // Dividing by 15^3 here takes the constant out of (fn / 15)^3, so that at() multiplies by
    // plain fn^3.
    q15_u_ = 0.41 / std::pow(15, 3) * std::pow(u, 2 / q13) / (0.125 + std::pow(u, 1.626 / q13));
    q16_factor_ = 1 + 9 / (1 + 0.403 * square(er1));
    q17_u_ = 0.394 * (1 - std::exp(-1.47 * std::pow(u / 7, 0.672)));
    q18_ = 0.61 * (1 - std::exp(-2.13 * std::pow(u / 8, 1.593))) / (1 + 6.544 * std::pow(g, 4.17));
    q19_const_ = 0.21 * square(square(g)) / ((1 + 0.18 * std::pow(g, 4.9)) * (1 + 0.1 * u * u));
    q20_factor_ = 0.09 + 1 / (1 + 0.1 * std::pow(er1, 2.7));
    const double u25 = std::pow(u, 2.5);
    const double q21 =
        std::fabs(1 - 42.54 * std::pow(g, 0.133) * std::exp(-0.812 * g) * u25 / (1 + 0.033 * u25));
    const double qe = 0.016 + std::pow(0.0514 * er * q21, 4.524);
    const double pe = 4.766 * std::exp(-3.228 * std::pow(u, 0.641));
    const double er6 = std::pow(er1, 6);
    // d_e without its factor r_e / (1 + 1.2992 r_e)
    de_const_ = 5.086 * qe / (0.3838 + 0.386 * qe) * std::exp(-22.2 * std::pow(u, 1.92)) * er6 /
                (1 + 10 * er6);
    pe_er_ = 0.004625 * pe * std::pow(er, 1.674) / std::pow(18.365, 2.745);

    const double q29 = 15.16 / (1 + 0.196 * square(er1));
    const double er1_3 = er1 * er1 * er1;
    const double q28 = 0.149 * er1_3 / (94.5 + 0.038 * er1_3);
    const double er1_15 = std::pow(er1, 1.5);
    const double q27 = 0.4 * std::pow(g, 0.84) * (1 + 2.5 * er1_15 / (5 + er1_15));
    const double e13 = std::pow(er1 / 13, 12);
    // Stays positive, as the power of it below requires: the bracket is at most 1/3 and takes off
    // up to 7.4, q29 up to 15.16, which leaves at least 7.44. At er = 14 the value is 30 - 5.55 -
    // 0.44, about 24.0.
    const double q26 = 30 - 22.2 * (e13 / (1 + 3 * e13)) - q29;
    q22_a_ = 0.925 / std::pow(q26, 1.536);
    q22_b_ = 0.3 / std::pow(30, 1.536);
    q23_const_ = 0.005 * q27 / (1 + 0.025 * u * u);
    const double u894 = std::pow(u, 0.894);
    q24_const_ = 2.506 * q28 * u894 * std::pow((1 + 1.3 * u) / 99.25, 4.29) / (3.575 + u894);
    q25_const_ = 0.3 * (1 + 2.333 * square(er1) / (5 + square(er1)));
    g22_ = std::pow(0.46 * g, 2.2);
}

coupled_dispersed_modes coupled_kirschning_jansen::at(double f_hz) const {
    const coupled_static_modes& s = s_;
    // Returns ahead of ln fn, which is minus infinity at zero. The equations join these values
    // smoothly: as fn falls to 0, fe, fo, q22, q24 and q25 vanish and q23 goes to 1, so that zl
    // cancels out of the odd impedance.
    if (f_hz == 0) return {{s.even.z0_ohm, s.even.eeff}, {s.odd.z0_ohm, s.odd.eeff}};
    const double fn = normalised_frequency_ghz_mm(f_hz, h_m_);
    const double ln_fn = std::log(fn);
    // (fn / a)^b = exp(b (ln fn - ln a)), for the fixed a and b of the equations
    auto fn_pow = [ln_fn](double ln_a, double b) { return std::exp(b * (ln_fn - ln_a)); };
    const double u = u_;
    const double er = er_;
    const kirschning_jansen::point single = single_.at_with_exponent(f_hz);

    // the permittivities
    const double p1 = p1_const_ + (0.6315 + 0.525 / pow20(1 + 0.0157 * fn)) * u;
    const double p3 = p3_const_ * (1 - std::exp(-fn_pow(ln_38_7, 4.97)));
    const double p6 = p5_ * std::exp(-fn_pow(ln_18, 0.368));
    const double p7 = 1 + p6 * p7_g_;
    const double p9 = p8_ - (1 - std::exp(-fn_pow(ln_20, 1.424))) * p9_atan_;
    const double p11 = (std::exp(-0.3401 * fn) - 1) * p11_atan_;
    const double p12 = p9 + (1 - p9) * p12_u_;
    const double p14 = 0.8928 + 0.1072 * (1 - std::exp(-0.42 * fn_pow(ln_20, 3.215)));
    // The absolute value keeps the logarithm in fo from a negative argument; p15 = 0 gives fo = 0
    // and so the static permittivity.
    const double p15 = std::fabs(1 - 0.8928 * (1 + p11) * p12 * p13_exp_ / p14);
    const double p12_34 = p1 * p2_;
    const double p34 = p3 * p4_;
    // p7 and p15 both tend to 1 as the gap widens (for er above 1), so fe and fo approach one
    // expression and the modes disperse alike.
    const double fe = p12_34 * std::exp(1.5763 * (std::log(p34 + 0.1844 * p7) + ln_fn));
    const double fo = p12_34 * std::exp(1.5763 * (std::log((p34 + 0.1844) * p15) + ln_fn));
    // Moves from the static value at fe = 0 towards er without passing it. With er = 10, a static
    // 6 and fe = 1 it is 10 - 4 / 2 = 8.
    const double eeff_e = er - (er - s.even.eeff) / (1 + fe);
    const double eeff_o = er - (er - s.odd.eeff) / (1 + fo);

    // the even impedance
    const double f491 = fn_pow(ln_20, 4.91);
    const double q12 = f491 / (1 + q11_ * f491) * q12_g_;
    const double fn3 = fn * fn * fn;
    const double q15 = q15_const_ / (1 + fn3 * q15_u_);
    const double q16 = q16_factor_ * q15;
    const double q17 = q17_u_ * (1 - std::exp(-4.25 * fn_pow(ln_20, 1.87)));
    const double q19 = q19_const_ / (1 + fn3 / (24.0 * 24.0 * 24.0));
    const double q20 = q20_factor_ * q19;
    const double x = fn / 28.843;
    const double x6 = square(x * x * x);
    const double re = x6 * x6;
    const double de = de_const_ * re / (1 + 1.2992 * re);
    const double ce = 1 + 1.275 * (1 - std::exp(-pe_er_ * std::exp(2.745 * ln_fn))) - q12 + q16 -
                      q17 + q18_ + q20;
    // Both parts share the exponent ce, so at unchanged permittivity and de = 0 the ratio is 1 and
    // the static impedance stands. A negative ratio would give a NaN logarithm, which the solver's
    // test of the impedances refuses.
    const double ratio_e = (0.9408 * std::exp(ce * std::log(eeff_e)) - 0.9603) /
                           ((0.9408 - de) * std::exp(ce * ln_eeff_even_s_) - 0.9603);
    const double z_e = s.even.z0_ohm * std::exp(single.r17 * std::log(ratio_e));

    // the odd impedance, about the single line's Z_L(f)
    const double f1536 = std::exp(1.536 * ln_fn);
    const double q22 = q22_a_ * f1536 / (1 + q22_b_ * f1536);
    const double q23 = 1 + fn * q23_const_ / (1 + 0.812 * fn_pow(ln_15, 1.9));
    const double q24 = q24_const_ * std::exp(4.29 * ln_fn);
    const double q25 = q25_const_ * fn * fn / (10 + fn * fn);
    const double zl = single.line.z0_ohm;
    // Above zero frequency g22_ grows faster with the gap than the other terms, so the fraction
    // dies away and the odd impedance goes to the single line's.
    const double z_o =
        zl + (s.odd.z0_ohm * std::exp(q22 * std::log(eeff_o / s.odd.eeff)) - zl * q23) /
                 (1 + q24 + g22_ * q25);
    return {{z_e, eeff_e}, {z_o, eeff_o}};
}

// The bound is inclusive, and at() goes on computing above it. 10 GHz on 1.27 mm gives 12.7,
// inside; on 1.6 mm it gives 16, outside.
bool coupled_dispersion_in_range(double f_hz, double h_m) {
    return normalised_frequency_ghz_mm(f_hz, h_m) <= 15;
}

coupled_dispersed_modes coupled_hammerstad_jensen(double er, double h_m, coupled_static_modes s,
                                                  double f_hz) {
    // The substituted impedance serves the dispersion alone; its relative change is then applied
    // to the mode's own impedance. For Ze = 60 ohm the formula runs on 30 ohm, and a result of
    // 30.6 ohm makes Ze 61.2 ohm.
    auto mode = [&](quasi_static_line m, double getsinger_z) {
        const dispersed_line d = hammerstad_jensen_dispersion(er, h_m, {getsinger_z, m.eeff}, f_hz);
        return dispersed_line{m.z0_ohm * (d.z0_ohm / getsinger_z), d.eeff};
    };
    return {mode(s.even, s.even.z0_ohm / 2), mode(s.odd, 2 * s.odd.z0_ohm)};
}

} // namespace lines
