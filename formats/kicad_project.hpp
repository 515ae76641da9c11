// The net classes of a KiCad 6, 7 or 8 project file (.kicad_pro, JSON): net_settings.classes,
// each with its name, track_width, diff_pair_width and diff_pair_gap, in millimetres.
#pragma once

#include <optional>
#include <string_view>

#include "engine/board_stackup.hpp"

namespace mline {

// The net classes of a project file's text, added to the board's; an error names the file
// and the line.
std::optional<parse_error> read_kicad_project(std::string_view json_text,
                                              std::string_view file_name, board_stackup& board);

} // namespace mline
