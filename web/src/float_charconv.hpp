// std::to_chars and std::from_chars for double, for a standard library that lacks them
// (the libc++ of Debian's emscripten declares them deleted or not at all). The web build
// includes this header before every source (-include), so that the engine's own calls
// compile unchanged; a native build never includes it, and the test
// tests/wasm/float_charconv_test.cpp checks its text against the native library's.
//
// The text is the C++ standard's: the shortest form is the fewest significant digits that
// read back as the same double, the nearest such when several are (found with the C
// library's correctly rounded printf and strtod), written fixed or scientific, whichever is
// shorter (fixed on a tie), a whole number in fixed form written exactly; the form with a
// precision is printf's "%.*g".
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace mline_float_charconv {

// The decimal digits (no trailing zeros) and exponent of the shortest round-trip text of
// a finite, positive value: value ~ 0.d1 d2 ... dn x 10^(exponent + 1).
struct shortest_digits {
    char digits[24];
    int count;
    int exponent;
};

// The digits and exponent of printf's "%.*e" text "d.ddde+XX".
inline shortest_digits split_scientific(const char* text) {
    shortest_digits out{};
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') out.digits[out.count++] = *p;
    out.exponent = std::atoi(p + 1);
    return out;
}

// Reads the digits "d1 d2 ... dn" with their exponent back as a double.
inline double read_back(const shortest_digits& d) {
    char text[48];
    int n = 0;
    for (int i = 0; i < d.count; ++i)
        text[n++] = d.digits[i];
    std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "e%d",
                  d.exponent - (d.count - 1));
    return std::strtod(text, nullptr);
}

// Adds step (+1 or -1) to the last digit, carrying; false where the count of digits would
// change (that neighbour has another length and is tried as such).
inline bool step_last_digit(shortest_digits& d, int step) {
    for (int i = d.count - 1; i >= 0; --i) {
        const int v = d.digits[i] - '0' + step;
        if (v >= 0 && v <= 9) {
            d.digits[i] = static_cast<char>('0' + v);
            return !(i == 0 && v == 0);
        }
        d.digits[i] = step > 0 ? '0' : '9';
    }
    return false;
}

inline shortest_digits without_trailing_zeros(shortest_digits d) {
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    return d;
}

inline shortest_digits shortest_of(double value) {
    for (int p = 1; p <= 17; ++p) {
        char text[40];
        std::snprintf(text, sizeof text, "%.*e", p - 1, value);
        const shortest_digits d = split_scientific(text);
        if (read_back(d) == value) return without_trailing_zeros(d);
        // The nearest p digits miss where the value's interval is narrower on one side (a
        // power of two): the neighbour on the wider side may still read back.
        for (int step : {1, -1}) {
            shortest_digits n = d;
            if (step_last_digit(n, step) && read_back(n) == value) return without_trailing_zeros(n);
        }
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.16e", value);
    return without_trailing_zeros(split_scientific(text));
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
        if (e >= 0 && d.count <= e + 1) {
            // A whole number: written exactly, as printf's "%.0f" does.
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

inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

inline bool same_word(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || (*p | 0x20) != *word) return false;
    return true;
}

// The length of the longest prefix of [first, last) that is a number in the general
// format (no leading blank or '+', no hexadecimal), 0 when none is.
inline std::size_t number_length(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (same_word(p, last, "infinity")) return static_cast<std::size_t>(p + 8 - first);
    if (same_word(p, last, "inf")) return static_cast<std::size_t>(p + 3 - first);
    if (same_word(p, last, "nan")) return static_cast<std::size_t>(p + 3 - first);
    const char* digits = p;
    while (p != last && is_digit(*p))
        ++p;
    bool any = p != digits;
    if (p != last && *p == '.') {
        const char* frac = ++p;
        while (p != last && is_digit(*p))
            ++p;
        any = any || p != frac;
        if (!any) return 0;
    }
    if (!any) return 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        const char* exp = q;
        while (q != last && is_digit(*q))
            ++q;
        if (q != exp) p = q;
    }
    return static_cast<std::size_t>(p - first);
}

inline std::to_chars_result precision_text(char* first, char* last, double value, int precision) {
    char text[400];
    const int n = std::snprintf(text, sizeof text, "%.*g", precision, value);
    return put(first, last, text, static_cast<std::size_t>(n));
}

inline std::from_chars_result general_number(const char* first, const char* last, double& value) {
    const std::size_t n = number_length(first, last);
    if (n == 0 || n >= 400) return {first, std::errc::invalid_argument};
    char text[400];
    std::memcpy(text, first, n);
    text[n] = '\0';
    errno = 0;
    const double v = std::strtod(text, nullptr);
    if (errno == ERANGE && (std::isinf(v) || v == 0))
        return {first + n, std::errc::result_out_of_range};
    value = v;
    return {first + n, std::errc()};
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
