// What mline board shows: as a table, the stackup, each signal layer's line, the widths for
// the targets and the net classes' impedances; as CSV or JSON, one record per layer and
// target (and per net class and layer) with `layer`, `class` (when the board has classes)
// and `line` before the keys of that line's synthesize or analyze row, whose cells are the
// very text that command writes.
#pragma once

#include <string>

#include "tools/mline/commands/board_command.hpp"

namespace mline {

std::string board_view(const board_result& b, const board_request& q);

} // namespace mline
