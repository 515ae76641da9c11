// What a goal-seek (synthesize --solve NAME[,NAME]) may solve and what it may meet: the
// inputs of a line type that shape its cross-section, each with the interval it is searched
// in and its first guess, and the targets, each with the value of a line's result it
// compares and the residual it reports.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/inputs/run_inputs.hpp"
#include "engine/line_types.hpp"
#include "engine/quantities.hpp"
#include "engine/row.hpp"
#include "lines/family_synthesis.hpp"
#include "lines/line_family.hpp"

namespace mline {

// How an input is searched (mline.1 states each interval).
enum class search_scale {
    width,        // w, s, g, ground-w, offset: the line type's bracket relative to h
    top_width,    // w-top: 0.001 w to w
    height,       // h, h-above, layer-gap, cover-h: 0.01 to 100 times the strip width
    thickness,    // t: 0.001 to 1 times the smaller of w and h, below what it must stay under
    coating,      // mask-t, mask-t-trace: 0.001 h to h
    permittivity, // er, mask-er, cover-er: 1 to 100
    angle,        // etch-angle: 1 to 90 degrees
    distance,     // enclosure: 0.1 to 100 times the spacing of the planes
};

struct goal_input {
    input_id id;
    search_scale scale;
    bool field_only; // only the field solver holds it (what it adds to the cross-section)
    bool surface;    // only a line with a surface to coat (not buried between planes)
};

// The inputs a goal-seek may solve, in the order they are listed.
std::span<const goal_input> goal_inputs();
const goal_input* find_goal_input(input_id i);

// The inputs of this line type that --solve may name with this solver, in the table's order;
// with the field solver also those it adds.
std::vector<input_id> solvable_inputs(const line_type_entry& e, solver_kind solver);

// The targets a synthesis may meet, each an input of the run: z0, zdiff, zcommon, z-even,
// z-odd, coupling, eeff, delay.
std::span<const input_id> goal_targets();
bool is_goal_target(input_id i);

// The value of a line's result that a target compares, positive: Z0 (a coupler's sqrt(Ze Zo)),
// Zdiff = 2 Zo, Zcommon = Ze/2, Ze, Zo, the coupling |Ze - Zo|/(Ze + Zo), εeff and the delay
// per length sqrt(εeff)/c0 (a pair's odd mode, the differential signal's).
lines::goal_value goal_value_of(input_id target, const line_type_entry& e, const input_point& p);

// The target as the messages give it: "{z0} 50 ohm", "{delay} 6.5 ns/m".
std::string target_text(input_id target, const input_point& p);

// The output columns of a target: its value as given and its residual.
column_set goal_columns_of(input_id target);

// The residual of a target on the solved line: achieved less the target (a coupling in dB).
void fill_residual(input_id target, const line_type_entry& e, const input_point& p,
                   const lines::line_result& r, synthesis_residuals& out);

// The scales of a point for the intervals and guesses: the point with every solved input at
// its first guess, for the intervals of the others.
input_point guess_point(const line_type_entry& e, std::span<const input_id> solved,
                        const input_point& p);

// The interval an input is searched in at the reference point (every solved input at its
// guess), narrowed by the line type's geometry rules; top_width_m is the field solver's top
// width, which a solved strip width stays above.
lines::dimension_bracket search_interval(const line_type_entry& e, input_id i,
                                         const input_point& reference,
                                         std::optional<double> top_width_m);

} // namespace mline
