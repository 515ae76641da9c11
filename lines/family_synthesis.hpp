// Synthesis over any solver of the line family: the dimension (or two) of a cross-section
// whose results meet a target, by solving the model itself (no closed-form guess is the
// answer). Every solve is Brent's method (R. P. Brent, "Algorithms for Minimization without
// Derivatives", Prentice-Hall, 1973, ch. 4; brent_root.hpp) on the logarithm of a dimension
// inside a bracket, so that a result is either the root to a relative tolerance of 1e-13, or
// a status that says why there is none: the target outside the values at the bracket's ends (which
// it gives, the reachable range), or the method stopped without meeting its tolerance (never the
// last iterate as if it were the root).
#pragma once

#include <functional>
#include <string>

#include "lines/line_family.hpp"

namespace lines {

// The results of a cross-section at the frequency of the synthesis (for example
// [&](const line_section& s) { return make_stripline_solver(s, options)->at(f); }). May throw
// model_error, which ends the solve.
using line_evaluator = std::function<line_result(const line_section&)>;

enum class solved_dimension { w, s, g };
double& dimension_of(line_section& section, solved_dimension d);

// The interval searched for a dimension, in metres (0 < lo < hi).
struct dimension_bracket {
    double lo_m, hi_m;
};

enum class family_status { solved, out_of_reach, not_converged };

struct family_solution {
    family_status status = family_status::not_converged;
    line_section section; // the start with the solved dimensions (when solved)
    // The quantity that did not reach its target or converge ("Z0", "Zdiff", "sqrt(Ze Zo)",
    // "Ze/Zo"), its target, and its values at the two ends of its bracket: the reachable
    // range of an out_of_reach target.
    std::string quantity;
    double target = 0;
    double value_at_lo = 0, value_at_hi = 0;
    int iterations = 0; // evaluations of the model
    // One line that says all of the above ("Z0 200 ohm cannot be reached: the line reaches
    // 12.3 ohm to 150 ohm over w from 1e-06 m to 0.01 m"); empty when solved.
    std::string message;
};

// The dimension d of start for which value(result) = target; value must be monotonic in d.
family_solution solve_dimension(const line_evaluator& evaluate, const line_section& start,
                                solved_dimension d, dimension_bracket bracket,
                                const std::function<double(const line_result&)>& value,
                                const std::string& quantity, double target);

// A single line of any type: the width (or, for cpw and gcpw, the gap g) for Z0 (modes[0]).
family_solution solve_single_z0(const line_evaluator& evaluate, const line_section& start,
                                solved_dimension d, dimension_bracket bracket, double z0_ohm);

// A coupled line: the width or the gap (the other given in start) for Zdiff = 2 Z_odd.
family_solution solve_differential(const line_evaluator& evaluate, const line_section& start,
                                   solved_dimension d, dimension_bracket bracket,
                                   double z_diff_ohm);

// A coupled line: w and s together for the even and odd impedances, as two nested
// one-dimensional roots: for each s, the width whose √(Ze Zo) is the target's; then the s
// whose Ze/Zo (which falls as the strips part) is the target's.
family_solution solve_even_odd(const line_evaluator& evaluate, const line_section& start,
                               dimension_bracket w_bracket, dimension_bracket s_bracket,
                               double z_even_ohm, double z_odd_ohm);

// A coupler of coupling C (dB, its sign ignored: |k| = 10^(−|C|/20) = (Ze − Zo)/(Ze + Zo))
// and impedance Z0 = √(Ze Zo): Ze = Z0 √((1 + k)/(1 − k)), Zo = Z0 √((1 − k)/(1 + k)), the
// design equations of the coupled-line coupler (D. M. Pozar, "Microwave Engineering", 4th
// ed., Wiley, 2012, section 7.6).
family_solution solve_coupler(const line_evaluator& evaluate, const line_section& start,
                              dimension_bracket w_bracket, dimension_bracket s_bracket,
                              double coupling_db, double z0_ohm);

} // namespace lines
