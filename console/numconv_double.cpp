// Text to the nearest double. The token's significant digits are copied into a small
// normalised form on the stack and converted by the C library's correctly rounded strtod,
// in the round-to-nearest mode. Not std::from_chars: in a statically linked program it
// brings library parts whose start-up and exit routines run in every run, converting or
// not.
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "console/numconv.hpp"
#include "console/numconv_token.hpp"

namespace {

constexpr std::int64_t min_decimal_exponent = -323;
constexpr std::int64_t max_decimal_exponent = 309;

// Every halfway point between two doubles has at most 767 significant digits, so the
// first 800 digits plus one non-zero digit standing for any non-zero digits dropped
// after them round exactly as the whole digit string does.
constexpr int kept_digits = 800;

} // namespace

vex_double_result vex_text_to_double(const char* text, std::size_t length) {
    const vex_real_token t = vex_scan_real_token(text, length);
    if (!t.well_formed) return vex_beyond_range<vex_double_result>(t);
    if (t.s == 0) return {0.0, true};

    const std::int64_t d = t.decimal_exponent();
    if (d < min_decimal_exponent || d > max_decimal_exponent)
        return vex_beyond_range<vex_double_result>(t);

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
    n = static_cast<int>(std::to_chars(buffer + n, buffer + sizeof buffer - 1, exponent).ptr -
                         buffer);
    buffer[n] = '\0';

    // strtod rounds in the current floating-point mode and raises the inexact, overflow and
    // underflow flags: it runs in round-to-nearest with the caller's environment (mode,
    // flags, traps) set aside and given back after, so that the conversion leaves no trace
    // in it. The text holds nothing but digits and an exponent, so the locale plays no part;
    // errno is left as the caller had it.
    std::fenv_t caller_environment;
    std::feholdexcept(&caller_environment);
    std::fesetround(FE_TONEAREST);
    const int saved_errno = errno;
    const double value = std::strtod(buffer, nullptr);
    errno = saved_errno;
    std::fesetenv(&caller_environment);
    // Too small a value comes back as zero (or a subnormal); too large a one, which needs
    // D > 0, as infinity.
    if (std::isinf(value)) return vex_beyond_range<vex_double_result>(t);
    return {t.negative ? -value : value, true};
}
