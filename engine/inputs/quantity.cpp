#include "engine/inputs/quantity.hpp"

#include <charconv>
#include <cmath>
#include <numbers>
#include <system_error>
#include <vector>

#include "engine/inputs/nearest_name.hpp"

namespace mline {

namespace {

// A unit suffix: the value is mantissa × multiplier × 10^exp10 × factor / divisor, where the
// integer multiplier keeps a decimal exact (10mil = 10 × 254 × 10^-7 m) and factor does not
// (rad); a divisor (a delay per inch) is divided by once, the quotient correctly rounded.
struct unit_scale {
    long exp10;
    int multiplier = 1;
    double factor = 1;
    int divisor = 1;
};

std::optional<long> si_prefix_exponent(std::string_view p) {
    if (p.empty()) return 0;
    if (p == "T") return 12;
    if (p == "G") return 9;
    if (p == "M") return 6;
    if (p == "k") return 3;
    if (p == "m") return -3;
    if (p == "u" || p == "\u00b5" || p == "\u03bc") return -6;
    if (p == "n") return -9;
    if (p == "p") return -12;
    if (p == "f") return -15;
    return std::nullopt;
}

// unit is [prefix]symbol for one of the symbols, or a prefix alone when that is allowed.
std::optional<long> prefixed(std::string_view unit, std::initializer_list<std::string_view> symbols,
                             bool bare_prefix) {
    for (std::string_view s : symbols) {
        if (unit.size() >= s.size() && unit.substr(unit.size() - s.size()) == s) {
            if (auto e = si_prefix_exponent(unit.substr(0, unit.size() - s.size()))) return e;
        }
    }
    if (bare_prefix && !unit.empty()) return si_prefix_exponent(unit);
    return std::nullopt;
}

std::optional<unit_scale> length_scale(std::string_view unit) {
    if (unit == "mil") return unit_scale{-7, 254};
    if (unit == "in") return unit_scale{-4, 254};
    if (unit == "cm") return unit_scale{-2};
    // The metre with the prefixes of a board's sizes, m, mm, um and nm: a km (or a pm) is no
    // board's length, and as a typing slip it would be read a million times off.
    if (auto e = prefixed(unit, {"m"}, false); e && *e <= 0 && *e >= -9) return unit_scale{*e};
    return std::nullopt;
}

// A delay per length: [prefix]s over a length unit ("6.5ns/m", "165ps/in"); the second's
// prefix from f to m, and a length a board's line is measured in.
std::optional<unit_scale> delay_scale(std::string_view unit) {
    const std::size_t slash = unit.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::optional<long> time = prefixed(unit.substr(0, slash), {"s"}, false);
    if (!time || *time > 0) return std::nullopt;
    const std::optional<unit_scale> length = length_scale(unit.substr(slash + 1));
    if (!length) return std::nullopt;
    // Over 1in = 254 × 10^-4 m: the length's multiplier divides.
    return unit_scale{*time - length->exp10, 1, 1, length->multiplier};
}

std::optional<unit_scale> unit_for(std::string_view unit, quantity_kind kind) {
    switch (kind) {
    case quantity_kind::plain:
        return std::nullopt;
    case quantity_kind::length:
        return length_scale(unit);
    case quantity_kind::thickness:
        if (unit == "oz") return unit_scale{-6, 35};
        return length_scale(unit);
    case quantity_kind::frequency:
        if (auto e = prefixed(unit, {"Hz"}, true)) return unit_scale{*e};
        return std::nullopt;
    case quantity_kind::impedance:
        if (auto e = prefixed(unit, {"ohm", "Ohm", "\u03a9"}, true)) return unit_scale{*e};
        return std::nullopt;
    case quantity_kind::angle:
        if (unit == "deg") return unit_scale{0};
        if (unit == "rad") return unit_scale{0, 1, 180 / std::numbers::pi};
        return std::nullopt;
    case quantity_kind::resistivity:
        if (auto e = prefixed(unit, {"ohm*m", "ohm.m", "ohmm", "\u03a9m", "\u03a9*m"}, true))
            return unit_scale{*e};
        return std::nullopt;
    case quantity_kind::conductivity:
        if (auto e = prefixed(unit, {"S/m"}, false)) return unit_scale{*e};
        return std::nullopt;
    case quantity_kind::decibel:
        if (unit == "dB") return unit_scale{0};
        return std::nullopt;
    case quantity_kind::delay:
        return delay_scale(unit);
    }
    return std::nullopt;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The units a mistyped one is compared with, for each kind: the spellings a user means.
std::vector<std::string> unit_names(quantity_kind kind) {
    switch (kind) {
    case quantity_kind::plain:
        return {};
    case quantity_kind::length:
        return {"mm", "m", "um", "nm", "cm", "mil", "in"};
    case quantity_kind::thickness:
        return {"mm", "m", "um", "nm", "cm", "mil", "in", "oz"};
    case quantity_kind::frequency:
        return {"Hz", "kHz", "MHz", "GHz", "THz"};
    case quantity_kind::impedance:
        return {"ohm", "kohm", "mohm"};
    case quantity_kind::angle:
        return {"deg", "rad"};
    case quantity_kind::resistivity:
        return {"ohm*m", "uohm*m", "nohm*m"};
    case quantity_kind::conductivity:
        return {"S/m", "MS/m", "kS/m"};
    case quantity_kind::decibel:
        return {"dB"};
    case quantity_kind::delay:
        return {"ns/m", "ps/mm", "ps/cm", "ps/in", "ns/in", "ps/mil"};
    }
    return {};
}

constexpr length_unit units[] = {
    {"mm", 1e-3}, {"um", 1e-6}, {"mil", 25.4e-6}, {"in", 0.0254}, {"m", 1},
};

// Larger exponents than this give zero or an overflow whatever the digits.
constexpr long exponent_limit = 100000;

} // namespace

const char* base_unit_name(quantity_kind kind) {
    switch (kind) {
    case quantity_kind::plain:
        return "";
    case quantity_kind::length:
    case quantity_kind::thickness:
        return "m";
    case quantity_kind::frequency:
        return "Hz";
    case quantity_kind::impedance:
        return "ohm";
    case quantity_kind::angle:
        return "deg";
    case quantity_kind::resistivity:
        return "ohm*m";
    case quantity_kind::conductivity:
        return "S/m";
    case quantity_kind::decibel:
        return "dB";
    case quantity_kind::delay:
        return "s/m";
    }
    return "";
}

bool unit_required(quantity_kind kind) {
    return kind == quantity_kind::length || kind == quantity_kind::thickness ||
           kind == quantity_kind::frequency || kind == quantity_kind::delay;
}

std::span<const length_unit> length_units() {
    return units;
}

const length_unit* find_length_unit(std::string_view name) {
    for (const length_unit& u : units)
        if (u.name == name) return &u;
    return nullptr;
}

std::optional<double> nearest_double(const exact_decimal& d) {
    if (d.significand == 0) return 0.0;
    unsigned __int128 s = d.significand < 0 ? -static_cast<unsigned __int128>(d.significand)
                                            : static_cast<unsigned __int128>(d.significand);
    char digits[48];
    char* p = digits + sizeof digits;
    while (s) {
        *--p = static_cast<char>('0' + static_cast<int>(s % 10));
        s /= 10;
    }
    std::string text(p, digits + sizeof digits);
    text += 'e';
    text += std::to_string(d.exp10);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    // An underflow to zero or a subnormal is no length or frequency anyone means.
    if (value < 2.2250738585072014e-308) return std::nullopt;
    return d.significand < 0 ? -value : value;
}

std::variant<quantity_value, parse_error> read_quantity(std::string_view text, quantity_kind kind,
                                                        const length_unit* bare_length) {
    const auto malformed = [&] {
        return parse_error{"malformed number '" + std::string(text) + "'"};
    };
    const auto out_of_range = [&] {
        return parse_error{"number out of range '" + std::string(text) + "'"};
    };
    // The number: [sign] digits [. digits] [e [sign] digits], digits on at least one side
    // of the point. Spelled-out infinities and NaNs are not numbers here.
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::string digits; // significant digits, without the point
    long point_shift = 0;
    std::size_t digit_count = 0;
    const auto take_digit = [&](char c, bool after_point) {
        ++digit_count;
        if (digits.empty() && c == '0') {
            if (after_point) --point_shift;
            return;
        }
        digits += c;
        if (after_point) --point_shift;
    };
    while (i < text.size() && is_digit(text[i]))
        take_digit(text[i++], false);
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i]))
            take_digit(text[i++], true);
    }
    if (digit_count == 0) return malformed();
    long exponent = 0;
    bool exponent_too_large = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        const bool exp_negative = j < text.size() && text[j] == '-';
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
        if (j < text.size() && is_digit(text[j])) {
            std::size_t k = j;
            while (k < text.size() && is_digit(text[k])) {
                if (exponent < exponent_limit) exponent = exponent * 10 + (text[k] - '0');
                if (exponent >= exponent_limit) exponent_too_large = true;
                ++k;
            }
            if (exp_negative) exponent = -exponent;
            i = k;
        }
    }
    const std::string_view unit = text.substr(i);
    std::optional<unit_scale> scale;
    if (unit.empty()) {
        scale = unit_scale{0};
        if (bare_length && (kind == quantity_kind::length || kind == quantity_kind::thickness)) {
            // The --units unit: its decimal exactly where it is one.
            const auto u = length_scale(bare_length->name);
            scale = u ? *u : unit_scale{0, 1, bare_length->metres};
        }
    } else {
        scale = unit_for(unit, kind);
    }
    if (!scale) {
        if (kind == quantity_kind::plain) return malformed();
        // A unit named nearly right is named as meant ("Ghz": GHz), never read as it: "mhz" is
        // no MHz.
        const std::vector<std::string> names = unit_names(kind);
        const auto meant = nearest_name(unit, names);
        return parse_error{"unknown unit '" + std::string(unit) + "' in '" + std::string(text) +
                           "' (" + (meant ? "did you mean " + *meant + "? " : "") +
                           "the base unit is " + base_unit_name(kind) + ")"};
    }
    quantity_value q;
    q.has_unit = !unit.empty();
    if (digits.empty()) { // every digit a zero
        q.exact = exact_decimal{0, 0};
        return q;
    }
    if (exponent_too_large) return out_of_range();
    // Long mantissas keep their leading 36 digits: far beyond a double's 17.
    if (digits.size() > 36) {
        point_shift += static_cast<long>(digits.size() - 36);
        digits.resize(36);
    }
    exact_decimal d;
    for (char c : digits)
        d.significand = d.significand * 10 + (c - '0');
    d.significand *= scale->multiplier;
    if (negative) d.significand = -d.significand;
    d.exp10 = exponent + point_shift + scale->exp10;
    const std::optional<double> v = nearest_double(d);
    if (!v) return out_of_range();
    q.value = *v * scale->factor / scale->divisor;
    if (!std::isfinite(q.value)) return out_of_range();
    if (scale->factor == 1 && scale->divisor == 1) q.exact = d;
    return q;
}

std::variant<double, parse_error> parse_quantity(std::string_view text, quantity_kind kind) {
    auto r = read_quantity(text, kind);
    if (auto* e = std::get_if<parse_error>(&r)) return *e;
    return std::get<quantity_value>(r).value;
}

} // namespace mline
