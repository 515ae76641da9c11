// Line analysis: effective permittivity and characteristic impedance of a strip of ratio
// u = W / h. Every expression is evaluated in double; a value is rounded to single
// precision exactly where it is stored into a float local, and the constants are the
// single-precision values of their decimals.
#include "calculator/analysis.hpp"

#include "runtime/mathfn.hpp"

void analyze_microstrip(const float& er, const float& h, const float& w, float& eeff_out,
                        float& zc_out) {
    const float u = static_cast<double>(w) / h;
    const float a = (static_cast<double>(er) + 1) * 0.5;
    const float b = static_cast<double>(er) - 1;

    // The unrounded e feeds the impedance; only the stored εeff is rounded.
    const double e = a + b / (2 * vex_sqrt(12 / static_cast<double>(u) + 1));
    eeff_out = static_cast<float>(e);

    double zc;
    if (u > 1) { // wide strip; a NaN ratio takes the narrow branch
        const float s = vex_sqrt(e);
        const float t = static_cast<double>(u) + 1.393f;
        zc = 376.99112f /
             (s * (t + static_cast<double>(0.667f) * vex_log(static_cast<double>(u) + 1.444f)));
    } else {
        const float r = 60 / vex_sqrt(e);
        // ln(8/u + u/4): the narrow-strip term adds the quarter of u. With a minus the
        // impedance of a narrow strip comes out several percent too low.
        zc = r * vex_log(8 / static_cast<double>(u) + 0.25 * u);
    }
    zc_out = static_cast<float>(zc);
}
