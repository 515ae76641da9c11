// Help for a mistyped word: the nearest valid name (nearest_name.hpp), and the unit a bare
// number most likely meant.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/inputs/nearest_name.hpp"
#include "engine/inputs/quantity.hpp"

namespace mline {

// The unit that a bare number of the option most likely meant ("mm" for --h 1.6, "um" for
// --t 35, "GHz" for --f 2.4).
std::string likely_unit(std::string_view option, quantity_kind kind, double value);

} // namespace mline
