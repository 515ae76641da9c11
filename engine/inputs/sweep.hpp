// Swept option values: a list "a,b,c", a linear range "START:STOP:COUNT" or
// "START:STOP:step=STEP", or a logarithmic one "START:STOP:COUNT:log" (COUNT points, both
// ends included), items of a list being values or ranges; and the cartesian product of
// several swept options.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/inputs/quantity.hpp"

namespace mline {

// Most points one option may sweep.
inline constexpr std::size_t max_sweep_points = 10'000'000;

struct sweep_values {
    std::vector<double> values;
    bool logarithmic = false; // made by a log range
};

// How an option reads its values.
struct sweep_rules {
    std::string_view option;                  // "{h}", for the unit a bare number suggests
    const length_unit* bare_length = nullptr; // --units: the unit of a bare length
};

std::variant<sweep_values, parse_error> parse_sweep(std::string_view text, quantity_kind kind,
                                                    const sweep_rules& rules = {});

} // namespace mline
