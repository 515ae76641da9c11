/*
 * Splits a quantity's heading into a name and a unit and finds the factor from SI to that unit,
 * with a chosen length, loss or delay unit replacing the quantity's own.
 */
#include "tools/mline/output/shown_quantity.hpp"

namespace mline {

namespace {

constexpr double inch_m = 0.0254;

constexpr per_length_unit loss_table[] = {
    {"dB/m", 1}, {"dB/cm", 0.01}, {"dB/mm", 0.001}, {"dB/in", inch_m}};
// One s/m is 1e12 ps over 1000 mm, so ps/mm has the same factor as ns/m, 1e9.
constexpr per_length_unit delay_table[] = {
    {"ns/m", 1e9}, {"ps/mm", 1e9}, {"ps/cm", 1e10}, {"ps/in", 1e12 * inch_m}};

const per_length_unit* find_unit(std::span<const per_length_unit> units, std::string_view name) {
    for (const per_length_unit& u : units)
        if (u.name == name) return &u;
    return nullptr;
}

} // namespace

std::span<const per_length_unit> loss_units() {
    return loss_table;
}
std::span<const per_length_unit> delay_units() {
    return delay_table;
}

shown_quantity shown(const quantity& q, const view_units& units) {
    const std::string h(q.heading);
    shown_quantity s{h, "", q.table_scale};
    const std::size_t open = h.rfind(" [");
    if (open != std::string::npos && h.back() == ']') {
        s.name = h.substr(0, open);
        // For "w [mm]" open is 1 and the size 6, so the unit is the 2 characters from index 3.
        s.unit = h.substr(open + 2, h.size() - open - 3);
    }
    if (units.length && q.unit == "m") {
        s.unit = units.length->name;
        s.scale = 1 / units.length->metres;
    }
    // An empty or unlisted unit name finds null, which leaves the heading's unit and table_scale
    // in force.
    const per_length_unit* per_length = q.unit == "dB/m"  ? find_unit(loss_table, units.loss)
                                        : q.unit == "s/m" ? find_unit(delay_table, units.delay)
                                                          : nullptr;
    if (per_length) {
        s.unit = per_length->name;
        s.scale = per_length->scale;
    }
    return s;
}

view_units view_units_of(const run_settings& s) {
    return {s.shown_length, s.shown_loss, s.shown_delay};
}

} // namespace mline
