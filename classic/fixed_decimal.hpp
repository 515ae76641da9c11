// The exact decimal value of a finite single-precision magnitude, rounded to a number of
// decimals. Pure: no allocation, no globals.
#pragma once

#include <cstdint>

namespace classic {

// A single-precision number is an integer multiple of 2^-149, so its exact decimal expansion
// has at most 149 fraction digits.
inline constexpr int exact_fraction_digits = 149;

// n = m x 2^e x 10^d rounded to an integer, an exact half away from zero, split into the
// integer part n / 10^d and the d digits of n mod 10^d. Only the first fraction_len of those
// digits are held; the remaining d - fraction_len digits are zeros.
struct fixed_decimal {
    unsigned __int128 integer_part;
    bool is_zero; // n == 0
    int fraction_len;
    char fraction[exact_fraction_digits];
};

// m < 2^24, -149 <= e <= 104 (every finite single-precision magnitude has this form), d >= 0.
void round_fixed(std::uint32_t m, int e, int d, fixed_decimal& out);

} // namespace classic
