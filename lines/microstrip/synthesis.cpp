/*
 * Finds the strip width for a target impedance by root finding on ln W between the smallest and
 * largest allowed W/h. Each trial evaluates the full impedance at the requested frequency.
 */
#include "lines/microstrip/synthesis.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include "numerics/brent_root.hpp"

namespace lines {

namespace {

double impedance_for_log_width(const synthesis_request& r, double ln_w_m) {
    return impedance_at_ohm({r.er, r.h_m, std::exp(ln_w_m), r.t_m}, r.dispersion, r.f_hz);
}

} // namespace

// The widest strip comes first, so the lower impedance leads.
reachable_range synthesis_reachable_range(const synthesis_request& r) {
    return {
        impedance_at_ohm({r.er, r.h_m, synthesis_max_ratio * r.h_m, r.t_m}, r.dispersion, r.f_hz),
        impedance_at_ohm({r.er, r.h_m, synthesis_min_ratio * r.h_m, r.t_m}, r.dispersion, r.f_hz)};
}

synthesis_result synthesize_width_m(const synthesis_request& r) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const double lo = std::log(synthesis_min_ratio * r.h_m);
    const double hi = std::log(synthesis_max_ratio * r.h_m);
    auto residual = [&](double ln_w) { return impedance_for_log_width(r, ln_w) - r.z0_target_ohm; };
    const double f_lo = residual(lo); // narrowest strip: highest impedance
    const double f_hi = residual(hi);
    // The root finder needs a sign change: a target of 50 within 10 to 300 ohm gives +250 and -40.
    // A NaN at either end also lands here.
    if (!(f_lo >= 0 && f_hi <= 0)) return {synthesis_status::out_of_reach, nan, nan, 2};
    int iterations = 0;
    // 1e-13 on ln W is a relative width tolerance of 1e-13.
    const std::optional<double> ln_w =
        numerics::brent_root(residual, lo, hi, f_lo, f_hi, 1e-13, iterations);
    // The 2 counts the evaluations at both ends.
    if (!ln_w) return {synthesis_status::not_converged, nan, nan, iterations + 2};
    const double w = std::exp(*ln_w);
    // Reports the impedance of the width found, not the target.
    return {synthesis_status::solved, w,
            impedance_at_ohm({r.er, r.h_m, w, r.t_m}, r.dispersion, r.f_hz), iterations + 2};
}

} // namespace lines
