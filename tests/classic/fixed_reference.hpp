// A slow, independent reference for fixed-point editing F w.d. The C library prints the exact
// decimal expansion of a double when asked for enough digits, and every single-precision
// value is exactly a double with at most 149 fraction digits; the expansion is then rounded
// half away from zero by hand on the digit string.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The exact expansion of |value| for a finite value: integer digits and a fraction of
// reference_digits digits, enough to hold every fraction digit plus zeros after it.
struct exact_expansion {
    bool negative;
    std::string integer;
    std::string fraction;
};

inline constexpr int reference_digits = 160;

inline exact_expansion expand_exactly(float value) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", reference_digits, std::fabs(static_cast<double>(value)));
    std::string text = buf;
    std::size_t point = text.find('.');
    return {std::signbit(value), text.substr(0, point), text.substr(point + 1)};
}

inline std::string right_justify_or_stars(const std::string& text, int w) {
    if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

// The field for a zero or normal value, from its exact expansion.
inline std::string reference_number(const exact_expansion& x, int w, int d) {
    std::string fraction = x.fraction;
    if (static_cast<int>(fraction.size()) < d + 1)
        fraction.append(static_cast<std::size_t>(d + 1) - fraction.size(), '0');
    std::string digits = x.integer + fraction.substr(0, static_cast<std::size_t>(d));
    if (fraction[static_cast<std::size_t>(d)] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    std::string integer = digits.substr(0, digits.size() - static_cast<std::size_t>(d));
    std::string decimals = digits.substr(integer.size());
    bool zero = digits.find_first_not_of('0') == std::string::npos;
    std::string text = (x.negative && !zero ? "-" : "") + integer + "." + decimals;
    if (static_cast<int>(text.size()) > w && integer == "0") text.erase(text.find('0'), 1);
    return right_justify_or_stars(text, w);
}

// The field for any value; expansion must come from expand_exactly(value) when value is a
// zero or a normal number, and is not looked at otherwise.
inline std::string reference_field(float value, const exact_expansion& expansion, int w, int d) {
    auto bits = std::bit_cast<std::uint32_t>(value);
    std::uint32_t exponent = (bits >> 23) & 0xFF;
    std::uint32_t fraction = bits & 0x7FFFFF;
    if (exponent == 0xFF) {
        std::string word = fraction != 0 ? " NaN" : (bits >> 31) ? " -Infinity" : " Infinity";
        if (static_cast<int>(word.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
        return word + std::string(static_cast<std::size_t>(w) - word.size(), ' ');
    }
    if (exponent == 0 && fraction != 0) {
        if (d == 0) return std::string(static_cast<std::size_t>(w), '*');
        std::string text = "0." + std::string(static_cast<std::size_t>(d), '0') + "E+00";
        if (static_cast<int>(text.size()) > w) text.erase(0, 1);
        return right_justify_or_stars(text, w);
    }
    return reference_number(expansion, w, d);
}

inline std::string reference_field(float value, int w, int d) {
    auto bits = std::bit_cast<std::uint32_t>(value);
    bool finite = ((bits >> 23) & 0xFF) != 0xFF;
    return reference_field(value, finite ? expand_exactly(value) : exact_expansion{}, w, d);
}
