/*
 * Reads a typed number with an optional unit and returns it in the base unit of its kind.
 * parse_quantity scans the number by hand, and unit_for turns the rest of the text into a power of
 * ten and a factor. The power is joined to the decimal text before conversion and the factor is
 * multiplied in afterwards, which keeps SI prefixes free of an extra rounding step. Failures come
 * back as a parse_error with a message for the user.
 */
#include "tools/mline/quantity.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <system_error>

namespace mline {

namespace {

// A unit suffix: the value is mantissa × 10^exp10 × factor.
struct unit_scale {
    int exp10;
    double factor;
};

// An empty prefix means 10^0, which lets a symbol stand alone. Case matters: "M" is 6 and "m" is
// -3.
std::optional<int> si_prefix_exponent(std::string_view p) {
    if (p.empty()) return 0;
    if (p == "T") return 12;
    if (p == "G") return 9;
    if (p == "M") return 6;
    if (p == "k") return 3;
    if (p == "m") return -3;
    // The micro sign and the Greek letter mu look alike but are different characters, so both are
    // listed.
    if (p == "u" || p == "\u00b5" || p == "\u03bc") return -6;
    if (p == "n") return -9;
    if (p == "p") return -12;
    if (p == "f") return -15;
    return std::nullopt;
}

// unit is [prefix]symbol for one of the symbols, or a prefix alone when that is allowed.
std::optional<int> prefixed(std::string_view unit, std::initializer_list<std::string_view> symbols,
                            bool bare_prefix) {
    for (std::string_view s : symbols) {
        // The size test comes first because the unsigned subtraction would wrap for a unit shorter
        // than the symbol.
        if (unit.size() >= s.size() && unit.substr(unit.size() - s.size()) == s) {
            // "GHz" less "Hz" leaves "G", hence 9. If the remainder is no prefix, the search goes
            // on with the next symbol.
            if (auto e = si_prefix_exponent(unit.substr(0, unit.size() - s.size()))) return e;
        }
    }
    if (bare_prefix && !unit.empty()) return si_prefix_exponent(unit);
    return std::nullopt;
}

std::optional<unit_scale> unit_for(std::string_view unit, quantity_kind kind) {
    // A number without a unit is already in the base unit, for every kind.
    if (unit.empty()) return unit_scale{0, 1};
    switch (kind) {
    case quantity_kind::plain:
        return std::nullopt;
    case quantity_kind::length:
        // The factor stays a whole number, with the rest in the exponent: one mil is 254 × 10^-7
        // m, or 25.4 µm.
        if (unit == "mil") return unit_scale{-7, 254};
        if (unit == "in") return unit_scale{-4, 254};
        if (unit == "cm") return unit_scale{-2, 1};
        // Bare prefixes are off for lengths, so "5k" is an unknown unit. "mm" splits into prefix
        // "m" and symbol "m", while a lone "m" has an empty prefix and is the metre.
        if (auto e = prefixed(unit, {"m"}, false)) return unit_scale{*e, 1};
        return std::nullopt;
    case quantity_kind::frequency:
        if (auto e = prefixed(unit, {"Hz"}, true)) return unit_scale{*e, 1};
        return std::nullopt;
    case quantity_kind::impedance:
        if (auto e = prefixed(unit, {"ohm", "Ohm", "\u03a9"}, true)) return unit_scale{*e, 1};
        return std::nullopt;
    case quantity_kind::angle:
        if (unit == "deg") return unit_scale{0, 1};
        if (unit == "rad") return unit_scale{0, 180 / std::numbers::pi};
        return std::nullopt;
    case quantity_kind::resistivity:
        if (auto e = prefixed(unit, {"ohm*m", "ohm.m", "ohmm", "\u03a9m", "\u03a9*m"}, true))
            return unit_scale{*e, 1};
        return std::nullopt;
    }
    return std::nullopt;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

const char* base_unit_name(quantity_kind kind) {
    switch (kind) {
    case quantity_kind::plain:
        return "";
    case quantity_kind::length:
        return "m";
    case quantity_kind::frequency:
        return "Hz";
    case quantity_kind::impedance:
        return "ohm";
    case quantity_kind::angle:
        return "deg";
    case quantity_kind::resistivity:
        return "ohm*m";
    }
    return "";
}

std::variant<double, parse_error> parse_quantity(std::string_view text, quantity_kind kind) {
    const auto malformed = [&] {
        return parse_error{"malformed number '" + std::string(text) + "'"};
    };
    // The number: [sign] digits [. digits] [e [sign] digits], digits on at least one side
    // of the point. Spelled-out infinities and NaNs are not numbers here.
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // The mantissa text starts after the sign, since from_chars takes no leading plus; the minus
    // is put back at the end.
    const std::size_t mantissa_start = i;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i]))
            ++i, ++digits;
    }
    // Catches empty text, a lone sign and a lone point; ".5" and "5." both pass.
    if (digits == 0) return malformed();
    const std::size_t mantissa_end = i;
    // The exponent saturates: past a billion the value is out of range (or zero) whatever
    // the mantissa and the unit, and the sum with the unit's exponent below cannot overflow.
    constexpr long exponent_limit = 1'000'000'000;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is read ahead with j, and i moves only once a digit is found. Otherwise the
        // "e" stays in the text and is judged as part of the unit.
        std::size_t j = i + 1;
        const bool negative_exponent = j < text.size() && text[j] == '-';
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
        if (j < text.size() && is_digit(text[j])) {
            for (; j < text.size() && is_digit(text[j]); ++j)
                exponent = std::min(exponent * 10 + (text[j] - '0'), exponent_limit);
            if (negative_exponent) exponent = -exponent;
            i = j;
        }
    }
    const std::string_view unit = text.substr(i);
    const std::optional<unit_scale> scale = unit_for(unit, kind);
    if (!scale) {
        // A plain number has no base unit to name, so trailing text makes the number itself
        // malformed.
        if (kind == quantity_kind::plain) return malformed();
        return parse_error{"unknown unit '" + std::string(unit) + "' in '" + std::string(text) +
                           "' (the base unit is " + base_unit_name(kind) + ")"};
    }
    // The prefix moves the decimal exponent, so that "1.6mm" is the double nearest 0.0016.
    std::string decimal(text.substr(mantissa_start, mantissa_end - mantissa_start));
    decimal += 'e';
    // "1.6mm" becomes "1.6e-3", and "2e3mm" becomes "2e0".
    decimal += std::to_string(exponent + scale->exp10);
    double value = 0;
    const auto [end, ec] = std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
    if (end != decimal.data() + decimal.size() ||
        (ec != std::errc() && ec != std::errc::result_out_of_range))
        return malformed();
    // For "10mil" the text "10e-7" is multiplied by 254, giving 0.000254 m.
    value *= scale->factor;
    // The finite test follows the factor because the multiplication can overflow by itself: 1e307
    // fits a double, but 1e307 rad in degrees does not.
    if (ec == std::errc::result_out_of_range || !std::isfinite(value))
        return parse_error{"number out of range '" + std::string(text) + "'"};
    return negative ? -value : value;
}

} // namespace mline
