// What synthesize solves for a line type and the targets given: the width for --z0 on every
// type (cpw: the width with --g given, or the gap with --w given); for a coupled line the
// other of w and s for --zdiff, and w and s together for --z-even/--z-odd and for
// --coupling with --z0. Each point is solved on its solver.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "engine/inputs/run_inputs.hpp"
#include "engine/line_types.hpp"
#include "engine/quantities.hpp"
#include "engine/row.hpp"
#include "lines/line_family.hpp"

namespace mline {

enum class synthesis_goal { z0, z_diff, z_even_odd, coupling };

struct synthesis_plan {
    synthesis_goal goal = synthesis_goal::z0;
    input_set solves = 0; // the dimensions solved: w, g, s, or w and s
};

// The plan for the targets and dimensions given, or the message of bad input (which target
// or dimension is missing or too many).
std::variant<synthesis_plan, std::string> plan_synthesis(const line_type_entry& e,
                                                         const run_inputs& in);

// The target and residual columns of a goal.
column_set goal_columns(synthesis_goal g);

// How a point is solved. on_solve, when set, is called after each solve of the point's
// solver (a progress bar's step).
struct synthesis_context {
    const line_type_entry* line;
    solver_kind solver;
    lines::model_options options;
    fields::field_options field;
    std::function<void()> on_solve = {};
};

// A solved point: its cross-section, the solver already prepared for it, and the number of
// cross-sections the point's solver was prepared for (the closed forms' start of a field
// synthesis not counted).
struct solved_point {
    lines::line_section section;
    std::shared_ptr<const lines::line_solver> solver;
    int solves = 0;
};

// The point's cross-section with the solved dimensions, or why it has none (a target out
// of reach names the reachable range; a model that cannot hold the geometry says why). The
// field solver starts from the closed forms' answer.
std::variant<solved_point, std::string> solve_point(const synthesis_plan& plan,
                                                    const synthesis_context& c,
                                                    lines::line_section start, const input_point& p,
                                                    double f_hz);

// The achieved values less the targets of the goal, from the solved line's result.
void fill_residuals(synthesis_goal g, const input_point& p, const lines::line_result& r,
                    synthesis_residuals& out);

} // namespace mline
