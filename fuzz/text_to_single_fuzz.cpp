// Single-precision conversion of arbitrary tokens, checked two ways:
//  1. against a second, deliberately plain rendering of the method (string digits, powers
//     of ten read with strtod at start-up, thresholds read from their decimal form,
//     subnormal rounding by floor and compare), bit for bit including the success flag;
//  2. against strtof wherever the method must give the nearest single: decimal exponent
//     well inside the range and the value not close to a point halfway between singles,
//     so that the few double roundings of the method cannot matter.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "console/numconv.hpp"
#include "token_reference.hpp"

namespace {

using token_reference::parse;
using token_reference::parsed;

// Byte 0 chooses the kind of token: the raw bytes; a token drawn from the characters that
// matter; or a decimal near a point halfway between two singles (bytes 1-4 give the lower
// single's bits, byte 5 the number of digits and a nudge of the last one), where double
// rounding and the ties of the subnormal rounding show.
std::string make_token(const std::uint8_t* data, std::size_t size) {
    static const char alphabet[] = "01234567890123456789000000000+-..eEdDqQ \t5";
    std::string token;
    if (size == 0) return token;
    if (data[0] % 3 == 2 && size >= 6) {
        std::uint32_t bits;
        std::memcpy(&bits, data + 1, 4);
        bits &= 0x7fffffff;
        const float low = std::bit_cast<float>(bits);
        if (!std::isfinite(low)) return token;
        const float next = std::nextafter(low, std::numeric_limits<float>::infinity());
        const double high = std::isinf(next) ? 0x1p128 : next; // past the largest single
        const double middle = (low + high) / 2;                // exact
        char text[64];
        std::snprintf(text, sizeof text, "%.*e", 5 + data[5] % 25, middle);
        token = text;
        const std::size_t e = token.find('e');
        if (data[5] & 0x80) {
            char& last = token[e - 1];
            last = last == '9' ? '8' : static_cast<char>(last + 1);
        }
        return token;
    }
    const bool raw = data[0] % 3 == 0;
    for (std::size_t i = 1; i < size; ++i)
        token += raw ? static_cast<char>(data[i]) : alphabet[data[i] % (sizeof alphabet - 1)];
    return token;
}

double ten_to(int j) {
    static double table[200];
    static bool ready = false;
    if (!ready) {
        for (int k = -99; k <= 99; ++k)
            table[k + 99] = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
        ready = true;
    }
    return table[j + 99];
}

struct result {
    float value;
    bool ok;
};

result reference(const parsed& p) {
    const float inf = std::numeric_limits<float>::infinity();
    if (!p.well_formed) return {p.negative ? -inf : inf, false};
    if (p.digits.empty()) return {0.0f, true};
    const auto out_of_range = [&]() -> result {
        if (p.exponent_negative) return {p.negative ? -0.0f : 0.0f, true};
        return {p.negative ? -inf : inf, false};
    };
    const long long s = static_cast<long long>(p.digits.size());
    const __int128 d = s + p.x - p.f;
    if (p.exponent_digits > 4 || d < -45 || d > 39) return out_of_range();

    const long long n = s < 27 ? s : 27;
    const std::string kept = p.digits.substr(0, static_cast<std::size_t>(n));
    const auto part = [&](std::size_t from, std::size_t count) {
        return static_cast<double>(std::stoull(kept.substr(from, count)));
    };
    double f0;
    if (n <= 9) {
        f0 = part(0, 9);
    } else if (n <= 18) {
        double t = ten_to(static_cast<int>(n - 9)) * part(0, 9);
        f0 = t + part(9, 9);
    } else {
        double f1 = part(0, 9) * 1e9;
        double f1b = f1 + part(9, 9);
        double t = ten_to(static_cast<int>(n - 18)) * f1b;
        f0 = t + part(18, 9);
    }
    const int k = static_cast<int>(d - n);
    double power;
    if (k >= -46)
        power = ten_to(k);
    else if (k >= -66)
        power = ten_to(k + 66) * ten_to(-66);
    else
        power = ten_to(k + 85) * ten_to(-85);
    const double f = power * f0;

    static const double overflow_limit = std::strtod("3.4028235677973362e38", nullptr);
    static const double normal_limit = std::strtod("1.1754943157898259e-38", nullptr);
    static const double underflow_limit = std::strtod("7.006492321624087e-46", nullptr);
    float v;
    if (f > overflow_limit) return out_of_range();
    if (f >= normal_limit) {
        v = static_cast<float>(f);
    } else if (f < underflow_limit) {
        return out_of_range();
    } else {
        const double q = std::ldexp(f, 149);
        double r = std::floor(q);
        if (q - r >= 0.5) r += 1;
        v = static_cast<float>(std::ldexp(r, -149));
    }
    return {p.negative ? -v : v, true};
}

// Whether the value written is well clear of every point halfway between two singles.
bool clear_of_midpoints(double exact, float nearest) {
    const auto as_double = [](float v) { return std::isinf(v) ? std::copysign(0x1p128, v) : v; };
    const double up = as_double(std::nextafter(nearest, std::numeric_limits<float>::infinity()));
    const double down = as_double(std::nextafter(nearest, -std::numeric_limits<float>::infinity()));
    const double m_up = (nearest + up) / 2;
    const double m_down = (nearest + down) / 2;
    const double margin = std::fabs(exact) * 0x1p-45;
    return std::fabs(exact - m_up) > margin && std::fabs(exact - m_down) > margin;
}

std::string describe(const std::string& t) {
    return t.size() > 200 ? t.substr(0, 200) + "..." : t;
}

[[noreturn]] void fail(const std::string& token, const char* what, float got, bool got_ok,
                       float want, bool want_ok) {
    std::fprintf(stderr, "token [%s] (%s): got %a ok=%d, expected %a ok=%d\n",
                 describe(token).c_str(), what, got, got_ok, want, want_ok);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string token = make_token(data, size);
    const vex_single_result got = vex_text_to_single(token.data(), token.size());
    const parsed p = parse(token);
    const result want = reference(p);
    if (got.ok != want.ok || std::memcmp(&got.value, &want.value, sizeof(float)) != 0)
        fail(token, "method", got.value, got.ok, want.value, want.ok);

    if (!p.well_formed || p.digits.empty()) return 0;
    const __int128 d = static_cast<__int128>(p.digits.size()) + p.x - p.f;
    if (p.exponent_digits > 4 || d < -44 || d > 38) return 0;
    const std::string c = p.mantissa + "e" + std::to_string(static_cast<long long>(p.x));
    const double exact = std::strtod(c.c_str(), nullptr);
    float nearest = std::strtof(c.c_str(), nullptr);
    if (nearest == 0 || std::isinf(nearest) || !clear_of_midpoints(exact, nearest)) return 0;
    if (p.negative) nearest = -nearest;
    if (!got.ok || std::memcmp(&got.value, &nearest, sizeof(float)) != 0)
        fail(token, "nearest", got.value, got.ok, nearest, true);
    return 0;
}
