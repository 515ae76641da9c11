// Fixed-point editing of arbitrary bit patterns in fields up to 220 characters with up to
// 199 decimals, checked against the slow exact reference; any difference, or a write outside
// the field, aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "classic/fixed_field.hpp"
#include "tests/classic/fixed_reference.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    std::uint32_t bits;
    std::uint16_t w_raw;
    std::uint16_t d_raw;
    std::memcpy(&bits, data, 4);
    std::memcpy(&w_raw, data + 4, 2);
    std::memcpy(&d_raw, data + 6, 2);
    int w = 1 + w_raw % 220;
    int d = d_raw % 200;
    float value = std::bit_cast<float>(bits);

    constexpr int guard = 8;
    char buf[220 + 2 * guard];
    std::memset(buf, 0x7f, sizeof buf);
    classic::edit_fixed(value, w, d, buf + guard);
    for (int i = 0; i < guard; ++i) {
        if (buf[i] != 0x7f || buf[guard + w + i] != 0x7f) {
            std::fprintf(stderr, "write outside the field: bits 0x%08x F%d.%d\n", bits, w, d);
            std::abort();
        }
    }
    std::string got(buf + guard, static_cast<std::size_t>(w));
    std::string expected = reference_field(value, w, d);
    if (got != expected) {
        std::fprintf(stderr, "bits 0x%08x F%d.%d\n  got      [%s]\n  expected [%s]\n", bits, w, d,
                     got.c_str(), expected.c_str());
        std::abort();
    }
    return 0;
}
