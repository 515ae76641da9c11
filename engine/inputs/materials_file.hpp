// Substrate presets: the laminates shipped with the tool (data/materials.toml, compiled in
// and installed to share/mline/materials.toml) and those of the user's own file
// ($XDG_CONFIG_HOME/mline/materials.toml), which adds to them or replaces one by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/inputs/quantity.hpp"

namespace mline {

struct substrate {
    std::string name; // the table's name as written: "ro4350b"
    std::string description;
    double er = 1;
    double tand = 0;
    double f_hz = 0;    // the frequency at which er and tand hold
    std::string f_text; // as written: "10GHz"
    std::string source; // the data sheet
    std::string file;   // where the entry was read
};

// The entries of one file's text; an error names the file and the line.
std::variant<std::vector<substrate>, parse_error> read_substrates(std::string_view toml_text,
                                                                  std::string_view file_name);

// The text of the shipped file.
std::string_view builtin_materials_toml();

// $XDG_CONFIG_HOME/mline/materials.toml, or ~/.config/mline/materials.toml; empty when
// neither variable gives a folder.
std::string user_materials_path();

// The shipped presets, then those of the user's file when it exists.
std::variant<std::vector<substrate>, parse_error> load_substrates();

// A name as it is compared: lower case, without '-', '_', '.' and spaces.
std::string substrate_key(std::string_view name);
const substrate* find_substrate(const std::vector<substrate>& all, std::string_view name);

} // namespace mline
