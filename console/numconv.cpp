// Integer-form tokens to 32-bit integers, and the narrowing of a double to 32 bits.
// The real conversions live in numconv_single.cpp and numconv_double.cpp.
#include "console/numconv.hpp"

#include <cmath>

vex_int32_result vex_text_to_int32(const char* text, std::size_t length) {
    constexpr vex_int32_result failure{0, false};
    const char* p = text;
    const char* const end = text + length;

    while (p != end && *p == ' ')
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // The magnitude may reach 2^31 for a negative number; beyond that every step of the
    // wider accumulation would fail the 32-bit range anyway, so stop there.
    constexpr std::uint64_t limit = std::uint64_t{1} << 31;
    std::uint64_t magnitude = 0;
    for (; p != end; ++p) {
        const char c = *p;
        if (c == ' ') continue;
        if (c < '0' || c > '9') return failure;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        if (magnitude > limit) return failure;
    }
    if (negative) return {static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude)), true};
    if (magnitude == limit) return failure;
    return {static_cast<std::int32_t>(magnitude), true};
}

std::int32_t vex_truncate_to_int32(double value) {
    const double whole = std::trunc(value);
    if (!(std::fabs(whole) < 0x1p63)) // also NaN
        return 0;
    // The low 32 bits of the two's-complement form, read as signed.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(whole))));
}
