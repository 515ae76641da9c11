// A quantity as the views show it: its short name, the unit it is shown in and the factor
// from its SI value to that unit. The table heading of the quantity table gives both ("w
// [mm]"); --units shows every length in the unit it names instead, and --loss-unit and
// --delay-unit the losses per length (dB/m) and the delays per length (s/m).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/inputs/quantity.hpp"
#include "engine/quantities.hpp"
#include "engine/run_settings.hpp"

namespace mline {

struct shown_quantity {
    std::string name; // "Z0 static"
    std::string unit; // "ohm"; empty for a pure number
    double scale = 1; // shown value = SI value × scale

    // "name [unit]", or the name alone for a pure number.
    std::string heading() const { return unit.empty() ? name : name + " [" + unit + "]"; }
};

// The units a run's views show; null or empty for each quantity's own.
struct view_units {
    const length_unit* length = nullptr;
    std::string_view loss;  // a name of loss_units(): "dB/in"
    std::string_view delay; // a name of delay_units(): "ps/in"
};

// A unit of a quantity per length and its factor from the SI value (dB/m, s/m).
struct per_length_unit {
    std::string_view name;
    double scale;
};
std::span<const per_length_unit> loss_units();  // dB/m, dB/cm, dB/mm, dB/in
std::span<const per_length_unit> delay_units(); // ns/m, ps/mm, ps/cm, ps/in

shown_quantity shown(const quantity& q, const view_units& units);
// lengths: --units, null for each quantity's own unit.
inline shown_quantity shown(const quantity& q, const length_unit* lengths) {
    return shown(q, view_units{lengths, {}, {}});
}
// The units that a run's settings choose.
view_units view_units_of(const run_settings& s);

} // namespace mline
