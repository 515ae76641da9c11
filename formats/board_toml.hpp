// A board's stackup in TOML (mline board FILE.toml): the layers from the top down, each a
// [[layer]] with its name, type (copper, dielectric, core, prepreg or mask), thickness,
// and for a dielectric or mask its material, er and tand; a dielectric's material may name a
// substrate preset, which gives er and tand where the layer does not. Optional: finish (the
// copper finish's name) and [[class]] tables of net classes (name, track_w, pair_w, pair_s).
// Lengths are strings with their unit ("0.2mm", "35um", "1oz") or numbers in metres.
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "engine/board_stackup.hpp"
#include "engine/inputs/materials_file.hpp"

namespace mline {

// The stackup of a file's text; an error names the file, the line and the key.
std::variant<board_stackup, parse_error> read_board_toml(std::string_view toml_text,
                                                         std::string_view file_name,
                                                         const std::vector<substrate>& presets);

} // namespace mline
