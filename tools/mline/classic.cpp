#include "tools/mline/classic.hpp"

#include <cmath>

#include "calculator/analysis.hpp"
#include "calculator/conversions.hpp"
#include "calculator/design.hpp"

namespace mline {

namespace {

// The values as the dialog would hold them after reading them in its units.
float typed_metres(double m) {
    return mm_to_metres(static_cast<float>(m * 1000));
}

} // namespace

classic_line classic_analysis(double er, double h_m, double w_m) {
    const float e = static_cast<float>(er);
    const float h = typed_metres(h_m);
    const float w = typed_metres(w_m);
    classic_line out{};
    analyze_microstrip(e, h, w, out.eeff, out.zc_ohm);
    return out;
}

std::optional<classic_design> classic_synthesis(double er, double h_m, double z0_ohm,
                                                std::string& why_not) {
    const float e = static_cast<float>(er);
    const float h = typed_metres(h_m);
    const float z = static_cast<float>(z0_ohm);
    // The closed form's exponent A = Z0/60 sqrt((er+1)/2) + (less than 0.35). Above 80 the
    // single-precision 8 e^A overflows and the formula ends in logarithms of negative
    // numbers; keep well below.
    const double a_bound =
        static_cast<double>(z) / 60 * std::sqrt((static_cast<double>(e) + 1) / 2);
    if (!(a_bound < 80)) {
        why_not = "the classic closed form holds only below " +
                  std::to_string(80 * 60 / std::sqrt((static_cast<double>(e) + 1) / 2)) +
                  " ohm on this substrate";
        return std::nullopt;
    }
    const double w = synthesize_width(e, h, z);
    const float wr = static_cast<float>(w);
    if (!(wr > 0) || !std::isfinite(wr)) {
        why_not = "the classic closed form gives no positive width for this target";
        return std::nullopt;
    }
    classic_design d{};
    d.w_m = w;
    analyze_microstrip(e, h, wr, d.check.eeff, d.check.zc_ohm);
    d.error_percent = relative_error_percent(d.check.zc_ohm, z);
    return d;
}

classic_phase classic_phase_length(float eeff, double f_hz, double phase_deg) {
    const float f = ghz_to_hz(static_cast<float>(f_hz / 1e9));
    const float phi = degrees_to_radians(static_cast<float>(phase_deg));
    const phase_line p = phase_length(eeff, f, phi);
    return {p.length, p.wavelength};
}

} // namespace mline
