// Synthesis over any solver of the line family: the dimension (or two) of a cross-section
// whose results meet a target, by solving the model itself (no closed-form guess is the
// answer). A search starts from a guess (for the field solver, the closed forms' answer) and
// works on the logarithms of the dimension and of the value, where a line's impedance is
// nearly straight: secant steps from the guess until the target is bracketed or met, then
// Brent's method (R. P. Brent, "Algorithms for Minimization without Derivatives",
// Prentice-Hall, 1973, ch. 4; brent_root.hpp) inside the bracket. Two dimensions (a pair's
// even and odd impedances) are solved together by Broyden's method (C. G. Broyden, "A class
// of methods for solving nonlinear simultaneous equations", Math. Comp. 19, pp. 577-593,
// 1965) from the guess, with the nested one-dimensional roots as the fallback.
//
// Any one or two positive scalars that map to the cross-section (an input, a stackup's
// parameter) are solved the same way (solve_scalar, solve_pair), for any positive value of
// the result; a slope whose sign is not known beforehand is probed.
//
// A result is either a dimension that meets the target to the tolerance asked for, or a
// status that says why there is none: the target outside the values the line reaches (which
// it gives, the reachable range, over the bracket where the model holds), or the method
// stopped without meeting its tolerance (never the last iterate as if it were the root). A
// dimension where the model throws model_error, or gives no finite positive value, is taken
// as beyond the reachable range: the search never goes past it.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "lines/line_family.hpp"

namespace lines {

// The results of a cross-section at the frequency of the synthesis (for example
// [&](const line_section& s) { return make_stripline_solver(s, options)->at(f); }). May throw
// model_error for a cross-section it cannot compute.
using line_evaluator = std::function<line_result(const line_section&)>;

enum class solved_dimension { w, s, g };
double& dimension_of(line_section& section, solved_dimension d);

// The interval searched for a dimension, in metres (0 < lo < hi).
struct dimension_bracket {
    double lo_m, hi_m;
};

// How closely a search works, and how much it may spend.
struct search_settings {
    // Met when |value / target - 1| is at most this.
    double value_tolerance = 1e-12;
    // A root that Brent's method has closed in on to x_tolerance (relative, on the dimension)
    // without meeting value_tolerance (a model whose value steps at the root) is accepted
    // when it is this close.
    double accept_tolerance = 1e-9;
    double x_tolerance = 1e-13;
    // How closely (relative, on the dimension) the end of the range where the model holds is
    // found, for the reachable range of a target out of reach.
    double edge_tolerance = 1e-9;
    int max_evaluations = 200;
};

// Where a one-dimensional search starts: the guess (0: the geometric middle of the bracket)
// and d ln(value) / d ln(dimension) there (0: the solve's usual slope). With probe_step
// above zero and no slope, the slope is taken from a second point that far (on the
// logarithm) from the guess: a quantity whose slope has no usual sign.
struct dimension_start {
    double guess_m = 0;
    double log_slope = 0;
    double probe_step = 0;
};

// Where a search of w and s together starts: the guess (0: the middles of the brackets) and,
// when known, the 2x2 Jacobian d(ln Ze, ln Zo) / d(ln w, ln s) there, row by row.
struct pair_start {
    double w_m = 0, s_m = 0;
    bool has_jacobian = false;
    double jacobian[2][2] = {{0, 0}, {0, 0}};
};

enum class family_status { solved, out_of_reach, not_converged };

struct family_solution {
    family_status status = family_status::not_converged;
    line_section section; // the start with the solved dimensions (when solved)
    // The quantity that did not reach its target or converge ("Z0", "Zdiff", "sqrt(Ze Zo)",
    // "Ze/Zo"), its target, and its values at the two ends of the range searched: the
    // reachable range of an out_of_reach target, over [reach_lo_m, reach_hi_m] of the
    // dimension (the bracket, narrowed to where the model holds).
    std::string quantity;
    double target = 0;
    double value_at_lo = 0, value_at_hi = 0;
    double reach_lo_m = 0, reach_hi_m = 0;
    // Where the range ends short of the bracket's end, the model's message there (empty:
    // the bracket's own end).
    std::string lo_reason, hi_reason;
    int iterations = 0; // evaluations of the model
    // The solved scalars of solve_scalar and solve_pair (x[1] the pair's second), and the
    // slope d ln(value) / d ln(x) last taken by a one-dimensional search (a next search's
    // start).
    double x[2] = {0, 0};
    double log_slope = 0;
    // One line that says all of the above ("Z0 200 ohm cannot be reached: the line reaches
    // 12.3 ohm to 150 ohm over w from 1e-06 m to 0.01 m"); empty when solved.
    std::string message;
};

// The line's results as a function of one or two scalars of any kind (an input of the run, a
// parameter of a stackup), each positive; may throw model_error.
using scalar_evaluator = std::function<line_result(double)>;
using pair_evaluator = std::function<line_result(double, double)>;
// Or any positive value of them (a stackup's keyed values, the two targets' values of a pair):
// the same searches on the values alone.
using scalar_value = std::function<double(double)>;
using pair_values = std::function<std::array<double, 2>(double, double)>;

// A target of a goal-seek: a positive value of the result ("Z0", "eeff") and its target.
struct goal_value {
    std::string quantity;
    std::function<double(const line_result&)> of;
    double target = 0;
};

// The scalar (named `name` in the messages) in the bracket for which goal.of(result) is
// goal.target; the value must be positive and monotonic in the scalar. x[0] is the answer.
family_solution solve_scalar(const scalar_evaluator& evaluate, dimension_bracket bracket,
                             const goal_value& goal, const std::string& name,
                             const dimension_start& from = {},
                             const search_settings& settings = {});

// The same on the value alone (quantity and target name it in the messages).
family_solution solve_scalar_value(const scalar_value& value, dimension_bracket bracket,
                                   const std::string& quantity, double target,
                                   const std::string& name, const dimension_start& from = {},
                                   const search_settings& settings = {});

// Two targets, each a quantity's name and its target, and the two scalars' names.
struct pair_goals {
    std::string quantity[2];
    double target[2];
    std::string name[2];
};

// Two scalars for two targets together: Broyden's method on (ln x0, ln x1) from the start
// (its Jacobian of the logarithms of the two values when it has one, else forward
// differences of jacobian_step on the logarithms); when that stalls, nested roots: for each
// x1 the x0 that meets the first target, then the x1 that meets the second.
family_solution solve_pair(const pair_evaluator& evaluate, dimension_bracket b0,
                           dimension_bracket b1, const goal_value& g0, const goal_value& g1,
                           const std::string& name0, const std::string& name1,
                           const pair_start& from = {}, const search_settings& settings = {},
                           double jacobian_step = 1e-4);

// The same on the two values alone.
family_solution solve_pair_values(const pair_values& values, dimension_bracket b0,
                                  dimension_bracket b1, const pair_goals& goals,
                                  const pair_start& from = {}, const search_settings& settings = {},
                                  double jacobian_step = 1e-4);

// The Jacobian of the logarithms of the two values in (ln x0, ln x1) at the start's point by
// central differences (four evaluations); without it when the model cannot give it there.
pair_start pair_start_of(const pair_evaluator& evaluate, const goal_value& g0, const goal_value& g1,
                         double x0, double x1);

// The dimension d of start for which value(result) = target; value must be positive and
// monotonic in d.
family_solution solve_dimension(const line_evaluator& evaluate, const line_section& start,
                                solved_dimension d, dimension_bracket bracket,
                                const std::function<double(const line_result&)>& value,
                                const std::string& quantity, double target,
                                const dimension_start& from = {},
                                const search_settings& settings = {});

// A single line of any type: the width (or, for cpw and gcpw, the gap g) for Z0 (modes[0]).
family_solution solve_single_z0(const line_evaluator& evaluate, const line_section& start,
                                solved_dimension d, dimension_bracket bracket, double z0_ohm,
                                const dimension_start& from = {},
                                const search_settings& settings = {});

// A coupled line: the width or the gap (the other given in start) for Zdiff = 2 Z_odd.
family_solution solve_differential(const line_evaluator& evaluate, const line_section& start,
                                   solved_dimension d, dimension_bracket bracket, double z_diff_ohm,
                                   const dimension_start& from = {},
                                   const search_settings& settings = {});

// A coupled line: w and s together for the even and odd impedances, by Broyden's method from
// the start; when that stalls, as two nested one-dimensional roots: for each s, the width
// whose √(Ze Zo) is the target's; then the s whose Ze/Zo (which falls as the strips part) is
// the target's.
family_solution solve_even_odd(const line_evaluator& evaluate, const line_section& start,
                               dimension_bracket w_bracket, dimension_bracket s_bracket,
                               double z_even_ohm, double z_odd_ohm, const pair_start& from = {},
                               const search_settings& settings = {});

// A coupler of coupling C (dB, its sign ignored: |k| = 10^(−|C|/20) = (Ze − Zo)/(Ze + Zo))
// and impedance Z0 = √(Ze Zo): Ze = Z0 √((1 + k)/(1 − k)), Zo = Z0 √((1 − k)/(1 + k)), the
// design equations of the coupled-line coupler (D. M. Pozar, "Microwave Engineering", 4th
// ed., Wiley, 2012, section 7.6).
family_solution solve_coupler(const line_evaluator& evaluate, const line_section& start,
                              dimension_bracket w_bracket, dimension_bracket s_bracket,
                              double coupling_db, double z0_ohm, const pair_start& from = {},
                              const search_settings& settings = {});

// d ln(value) / d ln(d) at section, by a central difference of the evaluator (two
// evaluations); 0 when the model cannot give it there.
double log_slope(const line_evaluator& evaluate, const line_section& section, solved_dimension d,
                 const std::function<double(const line_result&)>& value);

// The pair start at section: its w and s and the Jacobian of (ln Ze, ln Zo) in (ln w, ln s)
// by central differences (four evaluations); without the Jacobian when the model cannot give
// it there.
pair_start pair_start_at(const line_evaluator& evaluate, const line_section& section);

} // namespace lines
