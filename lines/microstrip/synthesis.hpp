// Width synthesis: the strip width whose impedance at a frequency equals a target, found as
// the root of Z0(W) - target on ln W (Z0 falls strictly as W grows). Z0 is the analysis of
// line_analysis.hpp (Hammerstad and Jensen 1980 with the request's dispersion model, whose
// sources quasi_static.hpp and dispersion.hpp cite); the root is found by Brent's method
// (brent_root.hpp). No closed-form synthesis formula is used, so the width is exact for the
// model to the tolerance, in and out of the ranges the synthesis formulas would hold in.
#pragma once

#include "lines/microstrip/line_analysis.hpp"

namespace lines {

// The bracket searched, as W/h.
inline constexpr double synthesis_min_ratio = 1e-4;
inline constexpr double synthesis_max_ratio = 1e4;

struct synthesis_request {
    double er;
    double h_m;
    double t_m;
    double f_hz;
    dispersion_model dispersion;
    double z0_target_ohm;
};

struct reachable_range {
    double z0_min_ohm; // at the widest strip of the bracket
    double z0_max_ohm; // at the narrowest
};
// Z0 at the two ends of the bracket: the impedances a target must lie between.
reachable_range synthesis_reachable_range(const synthesis_request& r);

enum class synthesis_status {
    solved,
    out_of_reach,  // the target lies outside the reachable range
    not_converged, // the root finder gave up: no width is given
};

struct synthesis_result {
    synthesis_status status;
    double w_m;    // NaN unless solved
    double z0_ohm; // achieved; NaN unless solved
    int iterations;
};
// The width to a relative tolerance of 1e-13 (Brent's tolerance on ln W), with the
// impedance it achieves.
synthesis_result synthesize_width_m(const synthesis_request& r);

} // namespace lines
