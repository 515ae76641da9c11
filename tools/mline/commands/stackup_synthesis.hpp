// synthesize --stackup FILE --solve NAME[,NAME]: the values of a stackup's parameters that
// give the targets (--z0 of one signal; --zdiff, --zcommon, --z-even, --z-odd of a pair;
// --eeff and --delay of one signal or a pair's odd mode), each name with one target in their order,
// by the field solver at each point, with the goal-seek's numerics (lines/family_synthesis:
// secant steps from the parameter's value, then Brent's root; two names by Broyden's method).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/inputs/run_inputs.hpp"
#include "fields/field_solution.hpp"
#include "formats/stackup_file.hpp"
#include "tools/mline/output/row_writer.hpp"

namespace mline {

// A target of a stackup's synthesis: what it sets and its key's parts.
struct stackup_goal_kind {
    input_id target;
    const char* key;      // the achieved value's key part: "z_diff" gives z_diff_target_ohm
    const char* unit;     // "ohm", "" or "s/m"
    const char* key_unit; // "_ohm", "" or "_s_per_m"
    std::size_t signals;  // the signals it needs: 1, or 2 for a pair
};

// The kind of a target input, or null when a stackup cannot take it.
const stackup_goal_kind* stackup_goal_of(input_id target);
// The targets a stackup can take, for messages: "--z0, --zdiff, ...".
std::string stackup_goal_names();

struct stackup_goal {
    const stackup_goal_kind* kind;
    std::size_t parameter; // the one it solves
    double value;
};

struct solved_stackup {
    std::vector<parameter_setting> solved; // one per goal, in the goals' order
    std::optional<fields::cross_section> cs;
    std::optional<fields::field_solution> solution;
    std::vector<double> achieved; // per goal
    std::string error;            // not empty: no solution (out of reach, or a failed solve)
    int solves = 0;
};

// The parameters of the goals solved at f with the others set; file names the file in
// messages.
solved_stackup solve_stackup(const stackup_model& model, const std::vector<parameter_setting>& set,
                             const std::vector<stackup_goal>& goals, double f_hz,
                             const fields::solve_options& solver, const std::string& file);

// The value a goal's key has in a solution's values.
double achieved_value(const stackup_goal_kind& kind, const std::vector<keyed_value>& values);

} // namespace mline
