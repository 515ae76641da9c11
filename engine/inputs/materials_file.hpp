// Substrate presets: the laminates shipped with the tool (data/materials.toml, compiled in
// and installed to share/mline/materials.toml) and those of a user's own file, whose text the
// front end reads (the line tool's from $XDG_CONFIG_HOME/mline/materials.toml), which adds
// to them or replaces one by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/inputs/quantity.hpp"

namespace mline {

// The largest relative permittivity a file may give (a substrate, a stackup's layer): above
// the ceramics' hundreds and the ferroelectrics' thousands, below where the solvers' sums
// lose their digits.
inline constexpr double max_relative_permittivity = 1e4;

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

// A user's file of presets as the front end read it.
struct materials_text {
    std::string path; // for messages and for the entries' file
    std::string text;
};

// The shipped presets, then those of the user's file, which adds to them or replaces one by
// name.
std::variant<std::vector<substrate>, parse_error>
substrates_with(const std::optional<materials_text>& user_file);

// A name as it is compared: lower case, without '-', '_', '.' and spaces.
std::string substrate_key(std::string_view name);
const substrate* find_substrate(const std::vector<substrate>& all, std::string_view name);

} // namespace mline
