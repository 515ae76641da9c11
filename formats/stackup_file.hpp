// A cross-section described in a TOML file (--stackup FILE.toml): layers from the bottom up,
// planes (with cut-outs), a solder mask, side walls and any number of named conductors.
// Lengths are strings with their unit ("0.2mm", "35um", "1.4mil") or numbers in metres.
// Every value is finite and inside its range (sizes from 1 nm to 1 m, er from 1 to 10000),
// and a conductor's name holds letters, digits, '_' and '-' only: it is a part of the keys.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "engine/inputs/quantity.hpp"
#include "fields/cross_section.hpp"

namespace mline {

// The cross-section of a file's text; an error names the file, the line and the key. The
// cross-section is not yet validated (fields::validate names the part at fault). Names whose
// pairs give one key part twice (a with b_c, a_b with c) are refused.
std::variant<fields::cross_section, parse_error> read_stackup(std::string_view toml_text,
                                                              std::string_view file_name);

// The part of an output key that names two signals, the first not after the second in the
// file's order: "a_b" (c_a_b_f_per_m).
std::string signal_pair_key(std::string_view first, std::string_view second);

} // namespace mline
