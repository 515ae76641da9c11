// Fixed-point editing F w.d. The field is decided by the value's bit pattern: NaN and the
// infinities as left-aligned words, subnormals as a zero in exponent form, everything else
// rounded on its exact binary value and right-justified, with asterisks when it cannot fit.
#include "classic/fixed_field.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "classic/fixed_decimal.hpp"

namespace classic {

namespace {

void fill(char* out, std::int64_t count, char c) {
    std::memset(out, c, static_cast<std::size_t>(count));
}

// Starts a right-justified field of w bytes for a text of len bytes: writes the blanks
// before it and returns where the text goes. A text longer than the field makes the field
// all asterisks and returns nullptr.
char* right_justify(char* out, int w, std::int64_t len) {
    if (len > w) {
        fill(out, w, '*');
        return nullptr;
    }
    fill(out, w - len, ' ');
    return out + (w - len);
}

// NaN and the infinities: one blank, the word, blanks to the end of the field. They have no
// shorter form, so a field narrower than the text is all asterisks.
void edit_word(const char* text, int w, char* out) {
    std::int64_t len = static_cast<std::int64_t>(std::strlen(text));
    if (len > w) {
        fill(out, w, '*');
        return;
    }
    std::memcpy(out, text, static_cast<std::size_t>(len));
    fill(out + len, w - len, ' ');
}

// A subnormal is shown as zero in exponent form: [0.] d zeros [E+00].
void edit_subnormal(int w, int d, char* out) {
    std::int64_t len = static_cast<std::int64_t>(d) + 6;
    bool leading_zero = true;
    if (len > w) {
        leading_zero = false;
        --len;
    }
    if (d == 0) {
        fill(out, w, '*');
        return;
    }
    char* p = right_justify(out, w, len);
    if (p == nullptr) return;
    if (leading_zero) *p++ = '0';
    *p++ = '.';
    fill(p, d, '0');
    std::memcpy(p + d, "E+00", 4);
}

// Writes the decimal digits of v so that they end just before end; returns their count.
int put_integer(unsigned __int128 v, char* end) {
    char* p = end;
    while (v > UINT64_MAX) {
        *--p = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    }
    auto low = static_cast<std::uint64_t>(v);
    do {
        *--p = static_cast<char>('0' + low % 10);
        low /= 10;
    } while (low != 0);
    return static_cast<int>(end - p);
}

void edit_number(bool negative, std::uint32_t m, int e, int w, int d, char* out) {
    fixed_decimal dec;
    round_fixed(m, e, d, dec);

    char integer_buf[40]; // 2^128 has 39 digits
    char* integer_end = integer_buf + sizeof integer_buf;
    int integer_len = put_integer(dec.integer_part, integer_end);

    // A value that rounds to zero, negative zero included, carries no sign.
    bool sign = negative && !dec.is_zero;
    std::int64_t len = (sign ? 1 : 0) + integer_len + 1 + static_cast<std::int64_t>(d);
    if (len > w && dec.integer_part == 0) {
        integer_len = 0; // drop the zero before the point
        --len;
    }
    char* p = right_justify(out, w, len);
    if (p == nullptr) return;
    if (sign) *p++ = '-';
    std::memcpy(p, integer_end - integer_len, static_cast<std::size_t>(integer_len));
    p += integer_len;
    *p++ = '.';
    std::memcpy(p, dec.fraction, static_cast<std::size_t>(dec.fraction_len));
    fill(p + dec.fraction_len, d - dec.fraction_len, '0');
}

} // namespace

void edit_fixed(float value, int w, int d, char* out) {
    // Outside the contract (w >= 1, d >= 0) nothing can be shown: write nothing for an empty
    // or negative width, asterisks for negative decimals.
    if (w <= 0) return;
    if (d < 0) {
        fill(out, w, '*');
        return;
    }

    auto bits = std::bit_cast<std::uint32_t>(value);
    bool negative = (bits >> 31) != 0;
    std::uint32_t exponent = (bits >> 23) & 0xFFu;
    std::uint32_t fraction = bits & 0x7FFFFFu;

    if (exponent == 0xFFu) {
        edit_word(fraction != 0 ? " NaN" : negative ? " -Infinity" : " Infinity", w, out);
    } else if (exponent == 0) {
        if (fraction != 0)
            edit_subnormal(w, d, out);
        else
            edit_number(negative, 0, 0, w, d, out);
    } else {
        edit_number(negative, fraction | 0x800000u, static_cast<int>(exponent) - 150, w, d, out);
    }
}

} // namespace classic
