// std::to_chars and std::from_chars for double, for a standard library that lacks them
// (the libc++ of Debian's emscripten declares them deleted or not at all). The web build
// includes this header before every source (-include), so that the engine's own calls
// compile unchanged; a native build never includes it, and the test
// tests/wasm/float_charconv_test.cpp checks its text against the native library's.
//
// The text is the C++ standard's: the shortest form is the fewest significant digits that
// read back as the same double, the nearest such when several are (generated in exact
// integers: the C library's printf and strtod work in software quadruple precision in
// WebAssembly, too slowly for rows of numbers), written fixed or scientific, whichever is
// shorter (fixed on a tie), a whole number in fixed form written exactly; the form with a
// precision is printf's "%.*g". Reading is strtod's, on the number's longest prefix.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// A natural number of up to 1280 bits (a double's value times the powers of two and ten that
// the digit generation needs), in 32-bit limbs, least significant first.
struct big {
    std::uint32_t limb[40];
    int n = 0; // limbs in use; the top one is not zero

    explicit big(std::uint64_t v = 0) {
        while (v) {
            limb[n++] = static_cast<std::uint32_t>(v);
            v >>= 32;
        }
    }
    void mul(std::uint32_t m) {
        std::uint64_t carry = 0;
        for (int i = 0; i < n; ++i) {
            const std::uint64_t t = std::uint64_t{limb[i]} * m + carry;
            limb[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry) limb[n++] = static_cast<std::uint32_t>(carry);
    }
    void shl(int bits) {
        const int words = bits / 32, rest = bits % 32;
        if (n == 0) return;
        if (rest) {
            std::uint32_t carry = 0;
            for (int i = 0; i < n; ++i) {
                const std::uint32_t v = limb[i];
                limb[i] = (v << rest) | carry;
                carry = v >> (32 - rest);
            }
            if (carry) limb[n++] = carry;
        }
        if (words) {
            for (int i = n - 1; i >= 0; --i)
                limb[i + words] = limb[i];
            for (int i = 0; i < words; ++i)
                limb[i] = 0;
            n += words;
        }
    }
    void pow10(int k) {
        for (; k >= 9; k -= 9)
            mul(1000000000u);
        static constexpr std::uint32_t small[] = {1,      10,      100,      1000,     10000,
                                                  100000, 1000000, 10000000, 100000000};
        if (k > 0) mul(small[k]);
    }
    void sub(const big& b) { // *this >= b
        std::int64_t borrow = 0;
        for (int i = 0; i < n; ++i) {
            std::int64_t t =
                std::int64_t{limb[i]} - borrow - (i < b.n ? std::int64_t{b.limb[i]} : 0);
            borrow = t < 0;
            limb[i] = static_cast<std::uint32_t>(t + (borrow << 32));
        }
        while (n > 0 && limb[n - 1] == 0)
            --n;
    }
};

inline int compare(const big& a, const big& b) {
    if (a.n != b.n) return a.n < b.n ? -1 : 1;
    for (int i = a.n - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
}

// compare(a + b, c)
inline int compare_sum(const big& a, const big& b, const big& c) {
    big s;
    std::uint64_t carry = 0;
    const int n = a.n > b.n ? a.n : b.n;
    for (int i = 0; i < n; ++i) {
        const std::uint64_t t =
            std::uint64_t{i < a.n ? a.limb[i] : 0u} + (i < b.n ? b.limb[i] : 0u) + carry;
        s.limb[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    s.n = n;
    if (carry) s.limb[s.n++] = static_cast<std::uint32_t>(carry);
    return compare(s, c);
}

// The shortest digits that read back as the value, the nearest such when several are (ties
// to the even digit): Burger and Dybvig's free-format generation ("Printing floating-point
// numbers quickly and accurately", PLDI 1996) in exact integers. The value is r/s 10^k,
// m+ and m- the distances to the halfway points to its neighbours; both ends belong to the
// value when its significand is even (it reads back by rounding half to even).
inline shortest_digits shortest_of(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    std::uint64_t f = bits & ((std::uint64_t{1} << 52) - 1);
    int e = -1074;
    if (biased != 0) {
        f |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }
    const bool even = (f & 1) == 0;
    // A significand at a power of two (not the smallest exponent) has its lower neighbour
    // twice as near.
    const bool narrow_below = f == (std::uint64_t{1} << 52) && biased > 1;
    big r(f), s(1), m_plus(1), m_minus(1);
    if (e >= 0) {
        r.shl(e + (narrow_below ? 2 : 1));
        s = big(narrow_below ? 4 : 2);
        m_plus.shl(e + (narrow_below ? 1 : 0));
        m_minus.shl(e);
    } else {
        r.shl(narrow_below ? 2 : 1);
        s.shl(-e + (narrow_below ? 2 : 1));
        if (narrow_below) m_plus = big(2);
    }
    int k = static_cast<int>(std::ceil(std::log10(value) - 1e-10));
    if (k >= 0) {
        s.pow10(k);
    } else {
        r.pow10(-k);
        m_plus.pow10(-k);
        m_minus.pow10(-k);
    }
    if (even ? compare_sum(r, m_plus, s) >= 0 : compare_sum(r, m_plus, s) > 0) {
        s.mul(10);
        ++k;
    }
    shortest_digits out{};
    for (;;) {
        r.mul(10);
        m_plus.mul(10);
        m_minus.mul(10);
        int d = 0;
        while (compare(r, s) >= 0) {
            r.sub(s);
            ++d;
        }
        const int low = compare(r, m_minus);
        const int high = compare_sum(r, m_plus, s);
        const bool tc1 = even ? low <= 0 : low < 0;
        const bool tc2 = even ? high >= 0 : high > 0;
        if (!tc1 && !tc2) {
            out.digits[out.count++] = static_cast<char>('0' + d);
            continue;
        }
        if (tc1 && tc2) {
            big twice = r;
            twice.shl(1);
            const int c = compare(twice, s);
            if (c > 0 || (c == 0 && d % 2 == 1)) ++d;
        } else if (tc2) {
            ++d;
        }
        out.digits[out.count++] = static_cast<char>('0' + d);
        break;
    }
    out.exponent = k - 1;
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
