#include "console/numconv_token.hpp"

#include "console/char_class.hpp"

namespace {

// The exponent value stops growing here. Token lengths (and so s and f) stay far below
// it, so D = s + x - f cannot overflow and still lands on the right side of every limit.
constexpr std::int64_t exponent_saturation = std::int64_t{1} << 61;

constexpr bool is_leading_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

vex_real_token vex_scan_real_token(const char* text, std::size_t length) {
    vex_real_token t{};
    const char* p = text;
    const char* const end = text + length;

    while (p != end && is_leading_space(*p))
        ++p;
    if (p != end && (*p == '+' || *p == '-')) {
        t.negative = *p == '-';
        ++p;
    }

    bool seen_point = false;
    for (; p != end; ++p) {
        const char c = *p;
        if (vex_is_digit(c)) {
            if (seen_point) ++t.f;
            if (t.s == 0 && c == '0') continue; // leading zeros are not significant
            if (t.s == 0) t.first_significant = p;
            if (t.s < 27) {
                std::uint32_t& g = t.group[t.s / 9];
                g = g * 10 + static_cast<std::uint32_t>(c - '0');
            }
            ++t.s;
        } else if (c == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    t.mantissa_end = p;

    if (p != end) {
        bool has_exponent = false;
        if (vex_is_exponent_letter(*p)) {
            has_exponent = true;
            ++p;
            if (p != end && (*p == '+' || *p == '-')) {
                t.exponent_negative = *p == '-';
                ++p;
            }
        } else if (*p == '+' || *p == '-') {
            has_exponent = true;
            t.exponent_negative = *p == '-';
            ++p;
        }
        if (has_exponent) {
            int digits = 0; // after the leading zeros, counted up to 5
            std::int64_t magnitude = 0;
            for (; p != end && vex_is_digit(*p); ++p) {
                if (digits == 0 && *p == '0') continue;
                if (digits < 5) ++digits;
                if (magnitude <= exponent_saturation / 10)
                    magnitude = magnitude * 10 + (*p - '0');
                else
                    magnitude = exponent_saturation;
            }
            t.exponent_long = digits > 4;
            t.x = t.exponent_negative ? -magnitude : magnitude;
        }
    }
    t.well_formed = p == end;
    return t;
}
