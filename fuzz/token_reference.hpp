// The reference parse of a numeric token for the conversion fuzz targets: a plain,
// separately written decomposition (sign, significant digits, digits after the point,
// exponent) that the targets' exact references start from.
#pragma once

#include <cstring>
#include <string>

namespace token_reference {

struct parsed {
    bool well_formed = false;
    bool negative = false;
    bool exponent_negative = false;
    std::string mantissa; // digits and at most one point, as written
    std::string digits;   // significant digits
    long long f = 0;
    int exponent_digits = 0; // after leading zeros
    __int128 x = 0;          // saturated at 10^30
};

inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

inline parsed parse(const std::string& t) {
    parsed r;
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || (t[i] >= 9 && t[i] <= 13)))
        ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) r.negative = t[i++] == '-';
    bool point = false;
    while (i < t.size() && (is_digit(t[i]) || (t[i] == '.' && !point))) {
        if (t[i] == '.')
            point = true;
        else {
            if (point) ++r.f;
            if (!r.digits.empty() || t[i] != '0') r.digits += t[i];
        }
        r.mantissa += t[i++];
    }
    const bool letter = i < t.size() && t[i] != 0 && std::strchr("EeDdQq", t[i]);
    const bool sign_led = i < t.size() && (t[i] == '+' || t[i] == '-');
    if (letter || sign_led) {
        if (letter) ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) r.exponent_negative = t[i++] == '-';
        __int128 mag = 0;
        const __int128 cap = static_cast<__int128>(1000000000000000LL) * 1000000000000000LL;
        while (i < t.size() && is_digit(t[i])) {
            if (mag != 0 || t[i] != '0') ++r.exponent_digits;
            mag = mag * 10 + (t[i++] - '0');
            if (mag > cap) mag = cap;
        }
        r.x = r.exponent_negative ? -mag : mag;
    }
    r.well_formed = i == t.size();
    return r;
}

} // namespace token_reference
