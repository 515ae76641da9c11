// The stackup of a KiCad 6, 7 or 8 board file (.kicad_pcb), from its (setup (stackup ...))
// list. KiCad writes every length in millimetres.
//
// A dielectric layer without epsilon_r or loss_tangent takes KiCad's documented defaults,
// FR4's εr 4.5 and tanδ 0.02; a solder mask's are εr 3.3 and tanδ 0. Each default taken is a
// note (a warning) naming the layer. Silk screen and solder paste layers are left out: they
// carry no field of the lines.
#pragma once

#include <string_view>
#include <variant>

#include "engine/board_stackup.hpp"

namespace mline {

inline constexpr double kicad_dielectric_er = 4.5;
inline constexpr double kicad_dielectric_tand = 0.02;
inline constexpr double kicad_mask_er = 3.3;
inline constexpr double kicad_mask_tand = 0;

// The stackup of a board file's text; an error names the file and the line.
std::variant<board_stackup, parse_error> read_kicad_board(std::string_view text,
                                                          std::string_view file_name);

} // namespace mline
