#include "classic/fixed_field.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/classic/fixed_reference.hpp"

namespace {

constexpr char guard = '\x7f';

// Edits into a buffer with guard bytes on both sides, so a write outside the w characters
// shows up as a failure rather than passing unseen.
std::string edit(float value, int w, int d) {
    std::vector<char> buf(static_cast<std::size_t>(w) + 16, guard);
    classic::edit_fixed(value, w, d, buf.data() + 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(buf[static_cast<std::size_t>(i)], guard) << "write before the field";
        EXPECT_EQ(buf[buf.size() - 1 - static_cast<std::size_t>(i)], guard)
            << "write after the field";
    }
    return std::string(buf.data() + 8, static_cast<std::size_t>(w));
}

float from_bits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

const float inf = std::numeric_limits<float>::infinity();
const float nan_pos = from_bits(0x7FC00000u);
const float nan_neg = from_bits(0xFFC00001u);
const float nan_signalling = from_bits(0x7F800001u);
const float subnormal_near_1e_40 = 1.0e-40f;
const float subnormal_neg_min = from_bits(0x80000001u);

struct dialog_fields_case {
    float value;
    const char* f10_2;
    const char* f10_3;
    const char* f10_5;
};

const dialog_fields_case dialog_fields[] = {
    {50.0f, "     50.00", "    50.000", "  50.00000"},
    {0.5f, "      0.50", "     0.500", "   0.50000"},
    {-0.5f, "     -0.50", "    -0.500", "  -0.50000"},
    {0.0625f, "      0.06", "     0.063", "   0.06250"},
    {-0.0625f, "     -0.06", "    -0.063", "  -0.06250"},
    {0.125f, "      0.13", "     0.125", "   0.12500"},
    {2.675f, "      2.67", "     2.675", "   2.67500"},
    {9.9995f, "     10.00", "    10.000", "   9.99950"},
    {0.9995f, "      1.00", "     0.999", "   0.99950"},
    {-0.005f, "      0.00", "    -0.005", "  -0.00500"},
    {-0.0004f, "      0.00", "     0.000", "  -0.00040"},
    {-0.0f, "      0.00", "     0.000", "   0.00000"},
    {0.0f, "      0.00", "     0.000", "   0.00000"},
    {0.000005f, "      0.00", "     0.000", "   0.00000"},
    {0.0000051f, "      0.00", "     0.000", "   0.00001"},
    {0.0005f, "      0.00", "     0.001", "   0.00050"},
    {12.3456789f, "     12.35", "    12.346", "  12.34568"},
    {9999.999f, "  10000.00", "  9999.999", "9999.99902"},
    {99999.99f, "  99999.99", " 99999.992", "**********"},
    {999999.94f, " 999999.94", "999999.938", "**********"},
    {-99999.99f, " -99999.99", "-99999.992", "**********"},
    {9999999.0f, "9999999.00", "**********", "**********"},
    {-999999.0f, "-999999.00", "**********", "**********"},
    {1000000.0f, "1000000.00", "**********", "**********"},
    {10000000.0f, "**********", "**********", "**********"},
    {-1.0e9f, "**********", "**********", "**********"},
    {inf, " Infinity ", " Infinity ", " Infinity "},
    {-inf, " -Infinity", " -Infinity", " -Infinity"},
    {nan_pos, " NaN      ", " NaN      ", " NaN      "},
    {nan_neg, " NaN      ", " NaN      ", " NaN      "},
    {nan_signalling, " NaN      ", " NaN      ", " NaN      "},
    {subnormal_near_1e_40, "  0.00E+00", " 0.000E+00", ".00000E+00"},
    {subnormal_neg_min, "  0.00E+00", " 0.000E+00", ".00000E+00"},
    {std::numeric_limits<float>::max(), "**********", "**********", "**********"},
};

TEST(FixedEditing, DialogFields) {
    for (const auto& c : dialog_fields) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " bits 0x" << std::hex
                                        << std::bit_cast<std::uint32_t>(c.value));
        EXPECT_EQ(edit(c.value, 10, 2), c.f10_2);
        EXPECT_EQ(edit(c.value, 10, 3), c.f10_3);
        EXPECT_EQ(edit(c.value, 10, 5), c.f10_5);
        // The reference the sampled tests trust must agree with the same table.
        EXPECT_EQ(reference_field(c.value, 10, 3), c.f10_3);
    }
}

struct other_width_case {
    float value;
    int w;
    int d;
    const char* field;
};

const other_width_case other_widths[] = {
    {0.5f, 4, 3, ".500"},
    {-0.5f, 5, 3, "-.500"},
    {-0.5f, 4, 3, "****"},
    {0.5f, 5, 3, "0.500"},
    {2.5f, 3, 0, " 3."},
    {-2.5f, 3, 0, "-3."},
    {0.3f, 2, 0, "0."},
    {-0.3f, 2, 0, "0."},
    {0.5f, 2, 0, "1."},
    {0.3f, 1, 0, "."},
    {7.0f, 1, 0, "*"},
    {subnormal_near_1e_40, 10, 0, "**********"},
    {subnormal_near_1e_40, 10, 4, "0.0000E+00"},
    {subnormal_near_1e_40, 5, 0, "*****"},
    {subnormal_near_1e_40, 6, 1, ".0E+00"},
    {subnormal_near_1e_40, 5, 1, "*****"},
    {subnormal_neg_min, 12, 5, " 0.00000E+00"},
    // Rounding carries through every kept digit into the integer part.
    {0.99999994f, 12, 6, "    1.000000"},
    {0.99999994f, 12, 7, "   0.9999999"},
    {0.99999994f, 9, 8, ".99999994"},
    // Largest values: every integer digit is exact, up to 39 of them.
    {std::numeric_limits<float>::max(), 41, 0, " 340282346638528859811704183484516925440."},
    {-std::numeric_limits<float>::max(), 42, 1, "-340282346638528859811704183484516925440.0"},
    // The smallest normal number needs 126 fraction digits before its first nonzero one.
    {std::numeric_limits<float>::min(), 8, 6, "0.000000"},
    // NaN and the infinities are never cut: a field narrower than the word is asterisks.
    {nan_pos, 4, 0, " NaN"},
    {nan_pos, 3, 1, "***"},
    {nan_neg, 1, 0, "*"},
    {inf, 9, 2, " Infinity"},
    {inf, 8, 2, "********"},
    {-inf, 10, 0, " -Infinity"},
    {-inf, 9, 0, "*********"},
    {inf, 12, 3, " Infinity   "},
};

TEST(FixedEditing, OtherWidths) {
    for (const auto& c : other_widths) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " F" << c.w << "." << c.d);
        EXPECT_EQ(edit(c.value, c.w, c.d), c.field);
    }
}

struct format {
    int w;
    int d;
};

// The dialog's fields (F10.2, F10.3, F10.5), the narrowest fields, both sides of the switch from
// 64-bit rounding to the long digit expansion (11 and 12 decimals), integer parts of every length,
// and fields wide enough to show every digit a single-precision value has.
const format sampled_formats[] = {{10, 2},  {10, 3},    {10, 5},    {1, 0},    {4, 3},
                                  {8, 0},   {13, 11},   {14, 12},   {22, 19},  {45, 3},
                                  {60, 40}, {200, 150}, {200, 149}, {175, 170}};

void expect_matches_reference(float value) {
    auto bits = std::bit_cast<std::uint32_t>(value);
    bool finite = ((bits >> 23) & 0xFF) != 0xFF;
    exact_expansion x = finite ? expand_exactly(value) : exact_expansion{};
    for (auto f : sampled_formats) {
        std::string expected = reference_field(value, x, f.w, f.d);
        std::string got = edit(value, f.w, f.d);
        if (got != expected) {
            ADD_FAILURE() << "bits 0x" << std::hex << bits << std::dec << " F" << f.w << "." << f.d
                          << "\n  got      [" << got << "]\n  expected [" << expected << "]";
            return;
        }
    }
}

TEST(FixedEditing, RandomBitPatternsMatchReference) {
    std::mt19937 gen(20260101u);
    for (int i = 0; i < 150000 && !HasFailure(); ++i)
        expect_matches_reference(from_bits(gen()));
}

// Exact halves (and the values one step either side of them) are where a rounding that is
// not decided on the exact value goes wrong; random bit patterns almost never hit them. A
// significand with few set bits times a power of two makes such values at every scale.
TEST(FixedEditing, ShortSignificandsAndNeighboursMatchReference) {
    std::mt19937 gen(7u);
    for (int i = 0; i < 40000 && !HasFailure(); ++i) {
        std::uint32_t significand_bits = gen() % 12;
        std::uint32_t m = (gen() & ((1u << significand_bits) - 1)) | (1u << significand_bits);
        int exponent = static_cast<int>(gen() % 80) - 50;
        float v = std::ldexp(static_cast<float>(m), exponent);
        if (gen() & 1) v = -v;
        expect_matches_reference(v);
        expect_matches_reference(std::nextafter(v, inf));
        expect_matches_reference(std::nextafter(v, -inf));
    }
}

TEST(FixedEditing, DecimalsBeyondEveryExactDigitAreZeros) {
    const float values[] = {0.1f, -3.0e38f, std::numeric_limits<float>::min(), 0.0625f, -0.0f};
    for (float v : values) {
        SCOPED_TRACE(testing::Message() << "value " << v);
        EXPECT_EQ(edit(v, 100050, 100000), reference_field(v, 100050, 100000));
    }
}

TEST(FixedEditing, OutsideTheContractNothingIsWrittenPastTheField) {
    char buf[4] = {guard, guard, guard, guard};
    classic::edit_fixed(1.0f, 0, 2, buf);
    classic::edit_fixed(1.0f, -5, 2, buf);
    EXPECT_EQ(std::string(buf, 4), std::string(4, guard));
    EXPECT_EQ(edit(1.0f, 6, -1), "******");
}

} // namespace
