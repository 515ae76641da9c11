// Text to single precision in a fixed sequence of steps: a few double-precision products
// and sums, each rounded on its own, and one final rounding to single precision. For
// ordinary replies this is the nearest single; where the double rounding intervenes it is
// not, and that is deliberate: the dialog's printed digits depend on exactly this result,
// so the sequence must not be replaced by a correctly rounded conversion such as strtof.
#include <cmath>

#include "console/numconv.hpp"
#include "console/numconv_token.hpp"
#include "console/pow10_table.hpp"

namespace {

// The largest double that still rounds to the largest finite single.
constexpr double overflow_limit = 0x1.fffffefffffffp+127;
static_assert(overflow_limit == 3.4028235677973362e38);
// At or above this the value rounds like any double to single.
constexpr double normal_limit = 0x1.ffffffp-127;
static_assert(normal_limit == 1.1754943157898259e-38);
// Below this (a little above half the smallest subnormal single) the value is out of range.
constexpr double underflow_limit = 0x1.0000000000001p-150;
static_assert(underflow_limit == 7.006492321624087e-46);

// Decimal exponents D for which the value is formed at all.
constexpr std::int64_t min_decimal_exponent = -45;
constexpr std::int64_t max_decimal_exponent = 39;
// Significant digits that take part in the value.
constexpr std::int64_t max_digits = 27;

double table_power(std::int64_t j) {
    return vex_pow10::table[j - vex_pow10::table_min];
}

// F0: the first min(s, 27) significant digits as a double.
double digits_value(const vex_real_token& t) {
    const double c1 = t.group[0];
    if (t.s <= 9) return c1;
    if (t.s <= 18) {
        double f0 = table_power(t.s - 9) * c1;
        f0 = f0 + t.group[1];
        return f0;
    }
    double f1 = c1 * 1e9;
    f1 = f1 + t.group[1];
    const std::int64_t m = (t.s < max_digits ? t.s : max_digits) - 18;
    double f0 = table_power(m) * f1;
    f0 = f0 + t.group[2];
    return f0;
}

// P = 10^k; below the table the power is a product of two table entries.
double power_of_ten(std::int64_t k) {
    if (k >= -46) return table_power(k);
    if (k >= -66) return table_power(k + 66) * vex_pow10::minus66;
    return table_power(k + 85) * vex_pow10::minus85;
}

// F on the subnormal grid: a multiple of 2^-149, ties away from zero. The scaling by
// powers of two is exact, so the only rounding is std::round's.
float subnormal_value(double f) {
    return static_cast<float>(std::round(f * 0x1p149) * 0x1p-149);
}

} // namespace

vex_single_result vex_text_to_single(const char* text, std::size_t length) {
    const vex_real_token t = vex_scan_real_token(text, length);
    if (!t.well_formed) return vex_beyond_range<vex_single_result>(t);
    if (t.s == 0) return {0.0f, true}; // positive whatever the signs

    const std::int64_t d = t.decimal_exponent();
    if (t.exponent_long || d < min_decimal_exponent || d > max_decimal_exponent)
        return vex_beyond_range<vex_single_result>(t);

    // k = x - f + max(0, s - 27) = D - min(s, 27), between -72 and 38 here.
    const std::int64_t k = d - (t.s < max_digits ? t.s : max_digits);
    const double f = power_of_ten(k) * digits_value(t);

    float value;
    if (f > overflow_limit) return vex_beyond_range<vex_single_result>(t);
    if (f >= normal_limit)
        value = static_cast<float>(f);
    else if (f < underflow_limit)
        return vex_beyond_range<vex_single_result>(t);
    else
        value = subnormal_value(f);
    return {t.negative ? -value : value, true};
}
