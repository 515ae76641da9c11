// A quantity as the views show it: its short name, the unit it is shown in and the factor
// from its SI value to that unit. The table heading of the quantity table gives both ("w
// [mm]"); --units shows every length in the unit it names instead.
#pragma once

#include <string>

#include "engine/inputs/quantity.hpp"
#include "engine/quantities.hpp"

namespace mline {

struct shown_quantity {
    std::string name; // "Z0 static"
    std::string unit; // "ohm"; empty for a pure number
    double scale = 1; // shown value = SI value × scale

    // "name [unit]", or the name alone for a pure number.
    std::string heading() const { return unit.empty() ? name : name + " [" + unit + "]"; }
};

// lengths: --units, null for each quantity's own unit.
shown_quantity shown(const quantity& q, const length_unit* lengths);

} // namespace mline
