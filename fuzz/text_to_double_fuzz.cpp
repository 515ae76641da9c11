// Double conversion of arbitrary tokens, checked against strtod on a normalised copy:
// the token is re-read by a separate parser into C syntax (sign, digits, point, "e",
// exponent), and the range rules are applied to the decimal exponent it computes.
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
// matter; or the exact decimal of a point halfway between two doubles (bytes 1-8 give the
// lower double's bits) padded with zeros past the 800th digit (byte 9 gives how many) and
// then perhaps a final 1, which alone decides the rounding.
std::string make_token(const std::uint8_t* data, std::size_t size) {
    static const char alphabet[] = "01234567890123456789000000000+-..eEdDqQ \t5";
    std::string token;
    if (size == 0) return token;
    if (data[0] % 3 == 2 && size >= 10) {
        std::uint64_t bits;
        std::memcpy(&bits, data + 1, 8);
        bits &= 0x7fffffffffffffff;
        const double low = std::bit_cast<double>(bits);
        if (!std::isfinite(low)) return token;
        const double next = std::nextafter(low, std::numeric_limits<double>::infinity());
        // past the largest double the next step would be 2^1024
        const long double high = std::isinf(next) ? 0x1p1024L : next;
        const long double middle = (low + high) / 2; // exact in 64 bits of significand
        char text[1200];
        std::snprintf(text, sizeof text, "%.*Le", 800 + data[9] % 200, middle);
        token = text;
        if (data[9] & 1) token.insert(token.find('e'), "1");
        return token;
    }
    const bool raw = data[0] % 3 == 0;
    for (std::size_t i = 1; i < size; ++i)
        token += raw ? static_cast<char>(data[i]) : alphabet[data[i] % (sizeof alphabet - 1)];
    return token;
}

std::string describe(const std::string& t) {
    return t.size() > 200 ? t.substr(0, 200) + "..." : t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string token = make_token(data, size);
    const vex_double_result got = vex_text_to_double(token.data(), token.size());
    const parsed p = parse(token);
    const double inf = std::numeric_limits<double>::infinity();

    double want;
    bool want_ok = true;
    const auto out_of_range = [&] {
        want_ok = p.exponent_negative;
        want = want_ok ? 0.0 : inf;
        if (p.negative) want = -want;
    };
    if (!p.well_formed) {
        want_ok = false;
        want = p.negative ? -inf : inf;
    } else if (p.digits.empty()) {
        want = 0.0;
    } else {
        const __int128 d = static_cast<__int128>(p.digits.size()) + p.x - p.f;
        if (d < -323 || d > 309) {
            out_of_range();
        } else {
            // The exponent here is small: x = D - s + f.
            const long long x = static_cast<long long>(p.x);
            const std::string c = p.mantissa + "e" + std::to_string(x);
            want = std::strtod(c.c_str(), nullptr);
            if (std::isinf(want))
                out_of_range();
            else if (p.negative)
                want = -want;
        }
    }
    if (got.ok != want_ok || std::memcmp(&got.value, &want, sizeof want) != 0) {
        std::fprintf(stderr, "token [%s]: got %a ok=%d, expected %a ok=%d\n",
                     describe(token).c_str(), got.value, got.ok, want, want_ok);
        std::abort();
    }
    return 0;
}
