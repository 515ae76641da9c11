// Text to the nearest double. The token's significant digits are copied into a small
// normalised form on the stack and converted by the correctly rounded std::from_chars.
#include <charconv>
#include <limits>

#include "console/numconv.hpp"
#include "console/numconv_token.hpp"

namespace {

constexpr std::int64_t min_decimal_exponent = -323;
constexpr std::int64_t max_decimal_exponent = 309;

// Every halfway point between two doubles has at most 767 significant digits, so the
// first 800 digits plus one non-zero digit standing for any non-zero digits dropped
// after them round exactly as the whole digit string does.
constexpr int kept_digits = 800;

vex_double_result out_of_range(const vex_real_token& t) {
    if (t.exponent_negative) return {t.negative ? -0.0 : 0.0, true};
    const double inf = std::numeric_limits<double>::infinity();
    return {t.negative ? -inf : inf, false};
}

} // namespace

vex_double_result vex_text_to_double(const char* text, std::size_t length) {
    const vex_real_token t = vex_scan_real_token(text, length);
    if (!t.well_formed) {
        const double inf = std::numeric_limits<double>::infinity();
        return {t.negative ? -inf : inf, false};
    }
    if (t.s == 0) return {0.0, true};

    const std::int64_t d = t.decimal_exponent();
    if (d < min_decimal_exponent || d > max_decimal_exponent) return out_of_range(t);

    // digits, an optional sticky digit, 'e', and an exponent of at most five characters
    char buffer[kept_digits + 1 + 1 + 8];
    int n = 0;
    const char* p = t.first_significant;
    for (; p != t.mantissa_end && n < kept_digits; ++p)
        if (*p != '.') buffer[n++] = *p;
    for (; p != t.mantissa_end; ++p) {
        if (*p != '.' && *p != '0') {
            buffer[n++] = '1';
            break;
        }
    }
    // The value is 0.digits x 10^D, that is digits x 10^(D - n); |D - n| < 1200.
    const int exponent = static_cast<int>(d) - n;
    buffer[n++] = 'e';
    n = static_cast<int>(std::to_chars(buffer + n, buffer + sizeof buffer, exponent).ptr - buffer);

    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(buffer, buffer + n, value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone both when it overflows and when it rounds to
        // zero; a value written with D <= 0 cannot overflow.
        if (d > 0) return out_of_range(t);
        value = 0.0;
    }
    return {t.negative ? -value : value, true};
}
