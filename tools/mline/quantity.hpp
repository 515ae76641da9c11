// Numbers as the user types them: a decimal number with an optional SI prefix and unit of
// the option's kind ("1.6mm", "35um", "10mil", "2.4GHz", "50ohm", "90deg").
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace mline {

enum class quantity_kind {
    plain,       // no unit: er, tand
    length,      // metres; m, mm, um, µm, nm, cm, mil, in (a lone "m" is the metre)
    frequency,   // hertz; Hz with a prefix, or the prefix alone
    impedance,   // ohms; ohm, Ohm, Ω with a prefix, or the prefix alone
    angle,       // degrees; deg, rad
    resistivity, // ohm metres; ohm*m, ohm.m, ohmm with a prefix on the ohm, or a prefix alone
};

// The base unit named in the help text of an option of this kind.
const char* base_unit_name(quantity_kind kind);

struct parse_error {
    std::string message;
};

// The value in the kind's base unit, or why the text is not one. Only finite values are
// numbers here.
std::variant<double, parse_error> parse_quantity(std::string_view text, quantity_kind kind);

} // namespace mline
