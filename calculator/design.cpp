// Line design. Expressions are evaluated in double; a value is rounded to single precision
// exactly where it is stored into a float, and the constants are the single-precision
// values of their decimals. The elementary functions are called one statement at a time so
// that the first argument out of domain is the one reported.
#include "calculator/design.hpp"

#include <cmath>
#include <cstdint>

#include "calculator/analysis.hpp"
#include "calculator/conversions.hpp"
#include "console/list_read.hpp"
#include "console/output.hpp"
#include "runtime/mathfn.hpp"

namespace {

// W for W / h above 2, from B = 377 pi / (sqrt(er) * 2 z).
double wide_strip_width(float eps, float h, float z) {
    const float q = 2 * static_cast<double>(z);
    const float B = 1184.3805f / (vex_sqrt(eps) * q);
    // B - 1 is stored before the logarithm is taken off it.
    const float B_minus_1 = static_cast<double>(B) - 1;
    const float P = B_minus_1 - vex_log(2 * static_cast<double>(B) - 1);
    const float Q = (static_cast<double>(eps) - 1) / (2 * static_cast<double>(eps));
    const double ln_B_minus_1 = vex_log(static_cast<double>(B) - 1);
    return (P +
            Q * (ln_B_minus_1 + static_cast<double>(0.39f) - 0.61f / static_cast<double>(eps))) *
           static_cast<double>(0.63661975f) * h;
}

} // namespace

double synthesize_width(float er, float h, float z0) {
    const float z = z0;
    const float t = z / 60.0;
    const float eps = er;

    const double root = vex_sqrt((static_cast<double>(eps) + 1) * 0.5);
    const float A = t * root + (static_cast<double>(eps) - 1) / (static_cast<double>(eps) + 1) *
                                   (static_cast<double>(0.23f) + 0.11f / static_cast<double>(eps));
    // 8 e^A overflows single precision for large impedances: the +inf ratio then selects
    // the wide-strip synthesis.
    const float p = 8 * vex_exp(A);
    const double e2a = vex_exp(2 * static_cast<double>(A));
    const double w = p / (e2a - 2) * h;
    if (w / h > 2) return wide_strip_width(eps, h, z);
    return w;
}

float relative_error_percent(float zc, float z) {
    return std::fabs((static_cast<double>(zc) - z) / z) * 100;
}

phase_line phase_length(float eeff, float f, float phi) {
    const double v = 3.0e8 / vex_sqrt(eeff); // phase velocity, m/s
    const double length = phi / ((f * static_cast<double>(6.2831855f)) / v);
    const float wavelength = v / f;
    return {length, wavelength};
}

void design_microstrip(const float& er, const float& h, const float& z0) {
    using namespace vex_notation;
    // Kept for the whole run like the main dialog's variables: zero at the start, unchanged
    // by a reply that supplies no value.
    static std::int32_t answer;
    static float eeff_d, zc_d, f, phi;

    const float z = z0;
    const double w = synthesize_width(er, h, z);
    // The check analyses the width as stored; the printed width comes from the unrounded one.
    const float wr = w;
    vex_wseq_fmt({nl, "Width of the MS Line is:", F(10, 3), "  mm", nl},
                 static_cast<float>(w * 1000));

    analyze_microstrip(er, h, wr, eeff_d, zc_d);
    vex_wseq_fmt({nl, "Relative error is:", F(10, 2), "%", nl}, relative_error_percent(zc_d, z));

    vex_wseq_fmt({nl, "Want to get the length of MS to obtain",
                  "the desired phase shift? Yes(1), No(2)", nl});
    vex_list_read_integer(answer);
    if (answer != 1) return;

    vex_wseq_fmt({nl, "Input the operating frequency (Unit: GHz)", nl});
    vex_list_read_real(f);
    vex_wseq_fmt({nl, "Input the desired phase shift (Unit: Deg)", nl});
    vex_list_read_real(phi);
    phi = degrees_to_radians(phi);
    f = ghz_to_hz(f);

    const phase_line line = phase_length(eeff_d, f, phi);
    vex_wseq_fmt({nl, "Length of the MS Line is:", F(10, 5), "   mm", nl},
                 static_cast<float>(line.length * 1000));
    vex_wseq_fmt({nl, "Wavelength of the MS Line is:", F(10, 5), "   mm", nl},
                 static_cast<float>(static_cast<double>(line.wavelength) * 1000));
}
