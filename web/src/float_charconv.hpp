// std::to_chars and std::from_chars for double, for a standard library that lacks them
// (the libc++ of Debian's emscripten declares them deleted or not at all). The web build
// includes this header before every source (-include), so that the engine's own calls
// compile unchanged; a native build never includes it, and the test
// tests/wasm/float_charconv_test.cpp checks its text against the native library's.
//
// The digits come from Dragonbox (Junekey Jeon, libdragonbox-dev) and the reading from
// fast_float (Daniel Lemire, libfast-float-dev), both header-only: the C library's printf and
// strtod work in software quadruple precision in WebAssembly, too slowly for rows of numbers.
// The text is the C++ standard's: the shortest form is the fewest significant digits that
// read back as the same double, the nearest such when several are, written fixed or
// scientific, whichever is shorter (fixed on a tie), a whole number in fixed form written
// exactly; the form with a precision is printf's "%.*g". Reading takes the number's longest
// prefix, as std::from_chars does.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dragonbox/dragonbox.h>
#include <fast_float/fast_float.h>
#include <system_error>

namespace mline_float_charconv {

// The decimal digits (no trailing zeros) and exponent of the shortest round-trip text of
// a finite, positive value: value = d1.d2 ... dn x 10^exponent.
struct shortest_digits {
    char digits[24];
    int count;
    int exponent;
};

// Dragonbox's shortest digits (the fewest that read back as the value, the nearest such,
// ties to the even digit), spelled out.
inline shortest_digits shortest_of(double value) {
    const auto d = jkj::dragonbox::to_decimal(value, jkj::dragonbox::policy::sign::ignore);
    shortest_digits out{};
    char reversed[24];
    for (auto s = d.significand; s != 0; s /= 10)
        reversed[out.count++] = static_cast<char>('0' + s % 10);
    for (int i = 0; i < out.count; ++i)
        out.digits[i] = reversed[out.count - 1 - i];
    out.exponent = d.exponent + out.count - 1;
    return out;
}

inline std::to_chars_result put(char* first, char* last, const char* text, std::size_t n) {
    if (static_cast<std::size_t>(last - first) < n) return {last, std::errc::value_too_large};
    std::memcpy(first, text, n);
    return {first + n, std::errc()};
}

inline std::to_chars_result shortest_text(char* first, char* last, double value) {
    char text[400];
    std::size_t n = 0;
    if (std::signbit(value)) text[n++] = '-';
    const double a = std::fabs(value);
    if (!std::isfinite(value)) {
        std::memcpy(text + n, std::isnan(value) ? "nan" : "inf", 3);
        return put(first, last, text, n + 3);
    }
    if (a == 0) {
        text[n++] = '0';
        return put(first, last, text, n);
    }
    const shortest_digits d = shortest_of(a);
    const int e = d.exponent;
    const int exp_digits = std::abs(e) >= 100 ? 3 : 2;
    const int scientific = (d.count == 1 ? 1 : d.count + 1) + 2 + exp_digits;
    const int fixed = e >= 0 ? (d.count <= e + 1 ? e + 1 : d.count + 1) : d.count + 1 - e;
    if (fixed <= scientific) {
        if (e >= 0 && d.count <= e + 1 && a < 9007199254740992.0) {
            // A whole number below 2^53: its digits are its shortest digits and zeros.
            for (int i = 0; i <= e; ++i)
                text[n++] = i < d.count ? d.digits[i] : '0';
        } else if (e >= 0 && d.count <= e + 1) {
            // A larger whole number: written exactly, as printf's "%.0f" does.
            n += static_cast<std::size_t>(std::snprintf(text + n, sizeof text - n, "%.0f", a));
        } else if (e >= 0) {
            for (int i = 0; i < d.count; ++i) {
                text[n++] = d.digits[i];
                if (i == e) text[n++] = '.';
            }
        } else {
            text[n++] = '0';
            text[n++] = '.';
            for (int i = 0; i < -e - 1; ++i)
                text[n++] = '0';
            for (int i = 0; i < d.count; ++i)
                text[n++] = d.digits[i];
        }
        return put(first, last, text, n);
    }
    text[n++] = d.digits[0];
    if (d.count > 1) {
        text[n++] = '.';
        for (int i = 1; i < d.count; ++i)
            text[n++] = d.digits[i];
    }
    n += static_cast<std::size_t>(
        std::snprintf(text + n, sizeof text - n, "e%c%02d", e < 0 ? '-' : '+', std::abs(e)));
    return put(first, last, text, n);
}

inline std::to_chars_result precision_text(char* first, char* last, double value, int precision) {
    char text[400];
    const int n = std::snprintf(text, sizeof text, "%.*g", precision, value);
    return put(first, last, text, static_cast<std::size_t>(n));
}

// fast_float's reading, which follows std::from_chars but for two things it does
// differently: it skips leading white space, and a value beyond the range of double reads as
// an infinity or zero where std::from_chars refuses it (result_out_of_range, the value
// untouched).
inline std::from_chars_result general_number(const char* first, const char* last, double& value) {
    if (first != last && (*first == ' ' || (*first >= '\t' && *first <= '\r')))
        return {first, std::errc::invalid_argument};
    double v = 0;
    const auto r = fast_float::from_chars(first, last, v);
    if (r.ec != std::errc()) return {r.ptr, r.ec};
    const auto letter = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
    const char* p = first;
    if (*p == '-') ++p;
    if (std::isinf(v) && !letter(*p)) return {r.ptr, std::errc::result_out_of_range};
    if (v == 0) {
        // Zero read from a significand with a digit other than zero underflowed.
        for (; p != r.ptr && *p != 'e' && *p != 'E'; ++p)
            if (*p >= '1' && *p <= '9') return {r.ptr, std::errc::result_out_of_range};
    }
    value = v;
    return {r.ptr, std::errc()};
}

} // namespace mline_float_charconv

#ifdef __EMSCRIPTEN__
namespace std {

inline to_chars_result to_chars(char* first, char* last, double value) {
    return mline_float_charconv::shortest_text(first, last, value);
}

inline to_chars_result to_chars(char* first, char* last, double value, chars_format,
                                int precision) {
    return mline_float_charconv::precision_text(first, last, value, precision);
}

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return mline_float_charconv::general_number(first, last, value);
}

} // namespace std
#endif
