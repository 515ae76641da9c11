// Numbers as the user types them: a decimal number with an optional SI prefix and unit of
// the option's kind ("1.6mm", "35um", "10mil", "1oz", "2.4GHz", "50ohm", "90deg").
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace mline {

enum class quantity_kind {
    plain,        // no unit: er, tand, ratios
    length,       // metres; m, mm, um, µm, nm, cm, mil, in (a lone "m" is the metre; no km)
    thickness,    // a length, or a copper weight in ounces per square foot (oz)
    frequency,    // hertz; Hz with a prefix, or the prefix alone
    impedance,    // ohms; ohm, Ohm, Ω with a prefix, or the prefix alone
    angle,        // degrees; deg, rad
    resistivity,  // ohm metres; ohm*m, ohm.m, ohmm with a prefix on the ohm, or a prefix alone
    conductivity, // siemens per metre; S/m with a prefix on the S
    decibel,      // dB: a coupling
    delay,        // seconds per metre; s, ms, us, ns, ps or fs over m, mm, cm, in or mil
};

// The base unit named in the help text of an option of this kind.
const char* base_unit_name(quantity_kind kind);

// Whether a value of the kind must carry its unit (zero excepted): a bare length or
// frequency is too easily read in the wrong unit.
bool unit_required(quantity_kind kind);

// The thickness of one ounce of copper per square foot: 35 µm, the figure that laminate
// and fabricator data sheets and IPC-2221's design charts give for 1 oz foil (1.378 mil).
// The mass definition (28.35 g over 0.0929 m² at 8.96 g/cm³) gives 34.1 µm; foil is sold
// with a tolerance wider than the difference.
inline constexpr double copper_oz_thickness_m = 35e-6;

// A unit in which bare lengths are read and lengths are shown (--units).
struct length_unit {
    std::string_view name; // "mm"
    double metres;         // one unit in metres
};
std::span<const length_unit> length_units(); // mm, um, mil, in, m
const length_unit* find_length_unit(std::string_view name);

// A decimal value held exactly: significand × 10^exp10.
struct exact_decimal {
    __int128 significand = 0;
    long exp10 = 0;
};
// The double nearest the decimal; empty when it is out of the range of doubles.
std::optional<double> nearest_double(const exact_decimal& d);

struct quantity_value {
    double value = 0;                   // in the kind's base unit
    bool has_unit = false;              // a unit or a prefix was written
    std::optional<exact_decimal> exact; // the value as an exact decimal, when it is one
};

struct parse_error {
    std::string message;
};

// The value in the kind's base unit, or why the text is not one. A bare length is read in
// bare_length when one is given, else in metres. Only finite values are numbers here.
std::variant<quantity_value, parse_error> read_quantity(std::string_view text, quantity_kind kind,
                                                        const length_unit* bare_length = nullptr);

// The value alone, a bare number being in the base unit.
std::variant<double, parse_error> parse_quantity(std::string_view text, quantity_kind kind);

} // namespace mline
