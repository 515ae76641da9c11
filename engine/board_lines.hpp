// Each signal layer of a board as a line of the line tool: a masked microstrip on an outer
// layer, an offset stripline on an inner one, between the reference planes (the nearest
// copper layers above and below, or the nearest of the planes named). The line's inputs are
// those a synthesize or analyze run of its line type takes, as text that reads back as the
// same values, so that a front end can run them as any other line.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/board_stackup.hpp"
#include "engine/inputs/run_inputs.hpp"

namespace mline {

struct board_mask {
    board_length t;
    double er = 1, tand = 0;
    std::string layer; // its name in the file
};

struct board_line {
    std::size_t layer = 0; // the copper layer's index in the stackup
    bool outer = false;    // microstrip (outer) or stripline (inner)
    // The reference planes' layer indices: an outer layer has one, on its inner side.
    std::optional<std::size_t> plane_above, plane_below;
    board_length h;                 // microstrip: to its plane; stripline: to the plane below
    board_length h_above;           // stripline: to the plane above
    board_length t;                 // the copper's thickness
    double er = 1, tand = 0;        // the dielectric's, or the mean of several (see notes)
    std::optional<board_mask> mask; // an outer layer's solder mask
    std::vector<std::string> notes; // the dielectrics' mean, when it was taken
};

// The line of every copper layer that is not a plane, from the top down, or why there is
// none (status 2: a plane named that is no copper layer, a layer without a plane on a side).
// planes empty: every copper layer is a signal layer, referred to its neighbours.
std::variant<std::vector<board_line>, std::string>
board_lines(const board_stackup& b, const std::vector<std::string>& planes);

// The line type of a layer's single line or pair: "microstrip", "coupled-stripline".
std::string line_type_name(const board_line& l, bool pair);

// The description of a layer's line for the views: "masked microstrip", "offset stripline".
std::string line_description(const board_line& l);

// The inputs of the layer's line as option words of its line type: the heights, er, tand,
// t and, for the field solver, the mask. Lengths as exact text ("0.2mm").
std::vector<std::pair<input_id, std::string>> line_inputs(const board_line& l, bool field_solver);

} // namespace mline
