// Decomposition of a real-number token into the parts both real conversions work from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

// What the scanner found in a token. The value is 0.d1d2... x 10^D with D = s + x - f.
struct vex_real_token {
    bool well_formed;       // false when characters are left over after the exponent
    bool negative;          // a minus sign stood in front of the digits
    bool exponent_negative; // the exponent part carried a minus sign
    bool exponent_long;     // the exponent had more than four digits after its leading zeros
    std::int64_t s;         // significant digits, from the first non-zero digit on
    std::int64_t f;         // digits written after the decimal point
    std::int64_t x;         // exponent value with its sign, saturated far beyond any limit
    // Significant digits 1-9, 10-18 and 19-27 as integers (later digits dropped).
    std::uint32_t group[3];
    const char* first_significant; // the first non-zero digit; nullptr when s == 0
    const char* mantissa_end;      // one past the last character of the mantissa

    std::int64_t decimal_exponent() const { return s + x - f; }
};

// Scans leading white space (0x09-0x0D, space), one sign, the mantissa and the exponent
// part. A plus or minus sign after the mantissa begins the exponent part.
vex_real_token vex_scan_real_token(const char* text, std::size_t length);

// The result of a real conversion (vex_single_result, vex_double_result) for a token it
// cannot give a finite value of the type for: a malformed token, or one past the largest
// finite value, is an infinity of the token's sign and fails; a well-formed one below the
// smallest subnormal is a zero of its sign and succeeds. Only the written exponent's sign
// decides which limit was passed.
template <typename Result>
constexpr Result vex_beyond_range(const vex_real_token& t) {
    using real = decltype(Result::value);
    if (t.well_formed && t.exponent_negative) return {t.negative ? -real(0) : real(0), true};
    constexpr real inf = std::numeric_limits<real>::infinity();
    return {t.negative ? -inf : inf, false};
}
