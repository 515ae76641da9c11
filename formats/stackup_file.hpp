// A cross-section described in a TOML file (--stackup FILE.toml): layers from the bottom up,
// planes (with cut-outs), a solder mask, side walls and any number of named conductors.
// Lengths are strings with their unit ("0.2mm", "35um", "1.4mil") or numbers in metres.
#pragma once

#include <string_view>
#include <variant>

#include "engine/inputs/quantity.hpp"
#include "fields/cross_section.hpp"

namespace mline {

// The cross-section of a file's text; an error names the file, the line and the key. The
// cross-section is not yet validated (fields::validate names the part at fault).
std::variant<fields::cross_section, parse_error> read_stackup(std::string_view toml_text,
                                                              std::string_view file_name);

} // namespace mline
