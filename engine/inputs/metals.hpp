// The strip metals that --metal names, with their resistivity and its source.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/inputs/quantity.hpp"

namespace mline {

struct metal {
    std::string_view name; // as typed, matched without regard to case
    std::string_view aliases;
    double rho_ohm_m; // at 20 °C
    std::string_view source;
};

std::span<const metal> metals();
std::vector<std::string> metal_names();
// "copper, gold, silver and aluminium"
std::string metal_names_text(const char* last_joint = " and ");
// The metal that text names, or an error listing the metals and the nearest.
std::variant<const metal*, parse_error> find_metal(std::string_view text);

} // namespace mline
