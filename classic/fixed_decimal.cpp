// Rounding m x 2^e to d decimals on the exact binary value. The integer part is m shifted
// (it fits 128 bits); the fraction r / 2^k is expanded just far enough to see the digit after
// the last kept one, which alone decides a half-away rounding: the discarded remainder is at
// least one half exactly when that digit is 5 or more.
#include "classic/fixed_decimal.hpp"

namespace classic {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr u64 pow10_u64[] = {
    1ull,           10ull,           100ull,          1000ull,      10000ull,
    100000ull,      1000000ull,      10000000ull,     100000000ull, 1000000000ull,
    10000000000ull, 100000000000ull, 1000000000000ull};

// r x 10^(d+1) stays below 2^24 x 10^12 < 2^64 up to this many decimals.
constexpr int max_short_decimals = 11;

// Writes v as exactly count decimal digits, leading zeros kept.
void put_digits(u64 v, int count, char* out) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

// d <= 11: the first d + 1 fraction digits of r / 2^k are floor(r x 10^(d+1) / 2^k), one
// 64-bit product and a shift.
void round_short(u64 r, int k, int d, fixed_decimal& out) {
    u64 product = r * pow10_u64[d + 1];
    u64 digits = k >= 64 ? 0 : product >> k;
    u64 kept = digits / 10;
    if (digits % 10 >= 5) ++kept;
    if (kept == pow10_u64[d]) {
        kept = 0;
        ++out.integer_part;
    }
    put_digits(kept, d, out.fraction);
    out.fraction_len = d;
    out.is_zero = out.integer_part == 0 && kept == 0;
}

// Any d: r / 2^k = r x 5^k / 10^k, so the exact fraction is the k-digit decimal of r x 5^k,
// computed in base-10^9 limbs (r x 5^k < 10^k <= 10^149 needs at most 17).
void round_long(u64 r, int k, int d, fixed_decimal& out) {
    constexpr u64 limb_base = 1000000000ull;
    u64 limbs[17] = {r}; // r < 2^24 < 10^9: one limb
    int used = 1;
    for (int left = k; left > 0;) {
        // A limb (< 2^30) times at most 5^13 (< 2^31) plus a carry stays below 2^62.
        int step = left < 13 ? left : 13;
        u64 factor = 1;
        for (int i = 0; i < step; ++i)
            factor *= 5;
        u64 carry = 0;
        for (int i = 0; i < used; ++i) {
            u64 t = limbs[i] * factor + carry;
            limbs[i] = t % limb_base;
            carry = t / limb_base;
        }
        if (carry != 0) limbs[used++] = carry;
        left -= step;
    }

    // All k digits, most significant first, into the output buffer.
    char* digits = out.fraction;
    for (int pos = k, limb = 0; pos > 0; ++limb) {
        u64 v = limb < used ? limbs[limb] : 0;
        for (int j = 0; j < 9 && pos > 0; ++j) {
            digits[--pos] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
    }

    if (d >= k) {
        out.fraction_len = k; // exact: every further digit is zero
    } else {
        out.fraction_len = d;
        if (digits[d] >= '5') {
            int i = d - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i < 0)
                ++out.integer_part;
            else
                ++digits[i];
        }
    }
    bool zero = out.integer_part == 0;
    for (int i = 0; zero && i < out.fraction_len; ++i)
        zero = digits[i] == '0';
    out.is_zero = zero;
}

} // namespace

void round_fixed(std::uint32_t m, int e, int d, fixed_decimal& out) {
    if (e >= 0) {
        out.integer_part = static_cast<u128>(m) << e;
        out.fraction_len = 0;
        out.is_zero = m == 0;
        return;
    }
    int k = -e;
    out.integer_part = k < 24 ? m >> k : 0;
    u64 r = k < 24 ? m & ((1u << k) - 1) : m;
    if (d <= max_short_decimals)
        round_short(r, k, d, out);
    else
        round_long(r, k, d, out);
}

} // namespace classic
