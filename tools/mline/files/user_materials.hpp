// The substrate presets as the line tool sees them: the shipped ones, then those of the
// user's file, $XDG_CONFIG_HOME/mline/materials.toml (or ~/.config/mline/materials.toml).
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/inputs/materials_file.hpp"

namespace mline {

// The user's file; empty when neither variable gives a folder.
std::string user_materials_path();

// The shipped presets, then those of the user's file when it exists; a file that cannot be
// read or parsed is an error naming it.
std::variant<std::vector<substrate>, parse_error> load_substrates();

} // namespace mline
