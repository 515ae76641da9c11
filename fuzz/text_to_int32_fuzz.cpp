// Integer conversion of arbitrary tokens, checked against a reference that follows the
// rule literally: 64-bit unsigned accumulation, then the signed 64-bit and 32-bit ranges.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/numconv.hpp"

namespace {

// Byte 0 chooses between the raw bytes and a token drawn from the characters that matter.
std::string make_token(const std::uint8_t* data, std::size_t size) {
    // The digits appear twice over and the zero five times more, so a drawn token is mostly
    // digits; taking the index modulo sizeof less one keeps the terminating NUL out.
    static const char alphabet[] = "0123456789012345678900000+-  .e\t9";
    std::string token;
    if (size == 0) return token;
    const bool raw = data[0] & 1;
    for (std::size_t i = 1; i < size; ++i)
        token += raw ? static_cast<char>(data[i]) : alphabet[data[i] % (sizeof alphabet - 1)];
    return token;
}

struct reference_result {
    std::int32_t value;
    bool ok;
};

reference_result reference(const std::string& t) {
    std::size_t i = 0;
    // Spaces alone are skipped, here and between digits, so "- 1 2" reads as -12 while a tab
    // fails. A token with no digits leaves the magnitude at zero and succeeds with 0.
    while (i < t.size() && t[i] == ' ')
        ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    unsigned __int128 magnitude = 0;
    const unsigned __int128 u64_max = ~std::uint64_t{0};
    for (; i < t.size(); ++i) {
        if (t[i] == ' ') continue;
        if (t[i] < '0' || t[i] > '9') return {0, false};
        magnitude = magnitude * 10 + static_cast<unsigned>(t[i] - '0');
        // Tested after each digit, so the 128-bit magnitude cannot wrap however long the token is;
        // 18446744073709551616 is the first value refused.
        if (magnitude > u64_max) return {0, false};
    }
    const unsigned __int128 two63 = static_cast<unsigned __int128>(1) << 63;
    if (magnitude > two63 || (magnitude == two63 && !negative)) return {0, false};
    // The arms differ in signedness, so -5 passes through unsigned __int128 as 2^128 - 5 and
    // converts back to -5.
    const __int128 v = negative ? -static_cast<__int128>(magnitude) : magnitude;
    if (v < INT32_MIN || v > INT32_MAX) return {0, false};
    return {static_cast<std::int32_t>(v), true};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string token = make_token(data, size);
    const vex_int32_result got = vex_text_to_int32(token.data(), token.size());
    const reference_result want = reference(token);
    // The value is compared on failure too, so a refused token must come back as 0.
    if (got.ok != want.ok || got.value != want.value) {
        std::fprintf(stderr, "token [%s]: got %d ok=%d, expected %d ok=%d\n", token.c_str(),
                     got.value, got.ok, want.value, want.ok);
        std::abort();
    }
    return 0;
}
