// What synthesize solves for a line type and the targets given. Today's choice: the width
// for --z0 (or --eeff, --delay) on every type (cpw: the width with --g given, or the gap with
// --w given); for a coupled line the other of w and s for one target (--zdiff, --zcommon,
// --eeff, --delay), and w and s together for two (--z-even with --z-odd, --coupling with
// --z0, or any two). --solve NAME[,NAME] names any inputs of the cross-section instead
// (engine/goal_inputs), one for each target. Each point is solved on its solver.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/goal_seek.hpp"
#include "engine/inputs/run_inputs.hpp"
#include "engine/line_types.hpp"
#include "engine/quantities.hpp"
#include "engine/row.hpp"
#include "lines/line_family.hpp"

namespace mline {

// What synthesize solves: the inputs (one or two, in the order --solve names them, or
// today's choice) and the targets (as many, in the order they were written).
struct synthesis_plan {
    std::vector<input_id> unknowns;
    std::vector<input_id> targets;
    input_set solves = 0; // the unknowns as a set
};
synthesis_plan make_plan(std::vector<input_id> targets, std::vector<input_id> unknowns);

// The plan for the targets given and --solve's names (empty: today's choice), or the
// message of bad input (a target missing or too many, a name that is no input of the line,
// which names those it could be).
std::variant<synthesis_plan, std::string> plan_synthesis(const line_type_entry& e,
                                                         const run_inputs& in,
                                                         std::string_view solve = {},
                                                         solver_kind solver = solver_kind::closed);

// The names of --solve's list as written, split at commas.
std::vector<std::string> solve_names(std::string_view solve);

// The target and residual columns of a plan.
column_set goal_columns(const synthesis_plan& plan);

// The point's cross-section with the solved inputs, or why it has none (a target out
// of reach names the reachable range; a model that cannot hold the geometry says why). The
// field solver starts from the closed forms' answer.
std::variant<solved_point, std::string> solve_point(const synthesis_plan& plan,
                                                    const synthesis_context& c,
                                                    lines::line_section start, const input_point& p,
                                                    double f_hz);

// The achieved values less the targets of the plan, from the solved line's result.
void fill_residuals(const synthesis_plan& plan, const line_type_entry& e, const input_point& p,
                    const lines::line_result& r, synthesis_residuals& out);

} // namespace mline
