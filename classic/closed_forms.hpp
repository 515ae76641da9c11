// The dialog's closed forms for a microstrip line, in its single precision and with its
// rounding points: the analysis (effective permittivity and impedance of a strip of ratio
// u = W / h), the width synthesis for an impedance, and the length for a phase shift.
//
// E. O. Hammerstad, "Equations for microstrip circuit design", Proc. 5th European Microwave
// Conference, Hamburg, 1975, pp. 268-272, in the form of D. M. Pozar, Microwave Engineering,
// 4th ed., Wiley, 2012, eqs. (3.195) (effective permittivity), (3.196) (impedance) and
// (3.197) (synthesis). The narrow-strip impedance takes ln(8/u + u/4) as printed there.
//
// Pure: the elementary functions come from the caller. A Math is any type with
//     double sqrt(double), double log(double), double exp(double)
// whose policy decides what an argument outside a function's domain (or an overflowing
// exponential) does: the dialog ends the run with its math report, mline records the first
// such argument and makes its own error of it. Each elementary function is called in a
// statement of its own, so that the first argument out of domain is the first one met.
//
// Expressions are evaluated in double; a value is rounded to single precision exactly where
// it is stored into a float, and the constants are the single-precision values of their
// decimals. The build keeps -ffp-contract=off, so no rounding point moves.
#pragma once

#include <cmath>

#include "classic/round_to_float.hpp"

namespace classic {

// εeff and Zc of the strip: h and w in metres (only their ratio matters). Nothing is
// validated.
template <class Math>
void analyze_microstrip(Math& math, float er, float h, float w, float& eeff_out, float& zc_out) {
    const float u = round_to_float(static_cast<double>(w) / h);
    const float a = round_to_float((static_cast<double>(er) + 1) * 0.5);
    const float b = round_to_float(static_cast<double>(er) - 1);

    // The unrounded e feeds the impedance; only the stored εeff is rounded.
    const double e = a + b / (2 * math.sqrt(12 / static_cast<double>(u) + 1));
    eeff_out = round_to_float(e);

    double zc;
    if (u > 1) { // wide strip; a NaN ratio takes the narrow branch
        const float s = round_to_float(math.sqrt(e));
        const float t = round_to_float(static_cast<double>(u) + 1.393f);
        zc = 376.99112f /
             (s * (t + static_cast<double>(0.667f) * math.log(static_cast<double>(u) + 1.444f)));
    } else {
        const float r = round_to_float(60 / math.sqrt(e));
        // ln(8/u + u/4): the narrow-strip term adds the quarter of u. With a minus the
        // impedance of a narrow strip comes out several percent too low.
        zc = r * math.log(8 / static_cast<double>(u) + 0.25 * u);
    }
    zc_out = round_to_float(zc);
}

// W for W / h above 2, from B = 377 pi / (sqrt(er) * 2 z).
template <class Math>
double wide_strip_width(Math& math, float eps, float h, float z) {
    const float q = round_to_float(2 * static_cast<double>(z));
    const float B = round_to_float(1184.3805f / (math.sqrt(eps) * q));
    // B - 1 is stored before the logarithm is taken off it.
    const float B_minus_1 = round_to_float(static_cast<double>(B) - 1);
    const float P = round_to_float(B_minus_1 - math.log(2 * static_cast<double>(B) - 1));
    const float Q = round_to_float((static_cast<double>(eps) - 1) / (2 * static_cast<double>(eps)));
    const double ln_B_minus_1 = math.log(static_cast<double>(B) - 1);
    return (P +
            Q * (ln_B_minus_1 + static_cast<double>(0.39f) - 0.61f / static_cast<double>(eps))) *
           static_cast<double>(0.63661975f) * h;
}

// The strip width in metres (unrounded) for substrate er and h (metres) and impedance z0
// (ohms): the narrow-strip synthesis, replaced by the wide-strip one when it gives
// W / h > 2.
template <class Math>
double synthesize_width(Math& math, float er, float h, float z0) {
    const float z = z0;
    const float t = round_to_float(z / 60.0);
    const float eps = er;

    const double root = math.sqrt((static_cast<double>(eps) + 1) * 0.5);
    const float A = round_to_float(
        t * root + (static_cast<double>(eps) - 1) / (static_cast<double>(eps) + 1) *
                       (static_cast<double>(0.23f) + 0.11f / static_cast<double>(eps)));
    // 8 e^A overflows single precision for large impedances: the +inf ratio then selects
    // the wide-strip synthesis.
    const float p = round_to_float(8 * math.exp(A));
    const double e2a = math.exp(2 * static_cast<double>(A));
    const double w = p / (e2a - 2) * h;
    if (w / h > 2) return wide_strip_width(math, eps, h, z);
    return w;
}

// |(zc - z) / z| in percent, rounded to single precision.
inline float relative_error_percent(float zc, float z) {
    return round_to_float(std::fabs((static_cast<double>(zc) - z) / z) * 100);
}

struct phase_line {
    double length;    // metres, unrounded
    float wavelength; // metres
};

// The dialog's speed of light, m/s.
inline constexpr double speed_of_light_m_per_s = 3.0e8;

// Length of line for a phase shift phi (radians) at frequency f (Hz) on a line of
// effective permittivity eeff, and the guided wavelength there.
template <class Math>
phase_line phase_length(Math& math, float eeff, float f, float phi) {
    const double v = speed_of_light_m_per_s / math.sqrt(eeff); // phase velocity, m/s
    const double length = phi / ((f * static_cast<double>(6.2831855f)) / v);
    const float wavelength = round_to_float(v / f);
    return {length, wavelength};
}

} // namespace classic
