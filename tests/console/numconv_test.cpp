/*
 * Feeds tables of tokens to the conversions from text to single, double and 32-bit integer, and
 * checks both the success flag and the value of each result. Small wrappers pass a string on as
 * pointer and length, and floating-point results are compared as bit patterns rather than with ==.
 * The power-of-ten constants are checked separately against std::from_chars. Truncation to an
 * integer is tested both alone and after a conversion to double. The tests share no data, but one
 * of them changes the thread's rounding mode and must set it back before the next runs.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "console/numconv.hpp"
#include "console/pow10_table.hpp"

namespace {

// A failed conversion to single or double is expected to return infinity with the token's sign,
// not zero, so these constants appear beside ok = false in the tables.
constexpr float inf_f = std::numeric_limits<float>::infinity();
constexpr double inf_d = std::numeric_limits<double>::infinity();

// Equality on the values would accept -0.0 for 0.0. Comparing the bits tells them apart and allows
// no tolerance in the last place.
std::uint32_t bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}
// The overload is chosen by the argument's type, so both sides of a comparison must have the same
// width: a double expectation for a single result would compare unrelated patterns.
std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// The length travels with the pointer, so an empty string is a valid token of size 0 and the end
// of the text does not depend on a terminator.
vex_single_result to_single(const std::string& s) {
    return vex_text_to_single(s.data(), s.size());
}
vex_double_result to_double(const std::string& s) {
    return vex_text_to_double(s.data(), s.size());
}
vex_int32_result to_int32(const std::string& s) {
    return vex_text_to_int32(s.data(), s.size());
}

// One token with its full outcome. When ok is false, expected still matters: it is the infinity
// carrying the token's sign, as with "-1x", which gives -inf_f.
struct SingleCase {
    std::string text;
    float expected; // compared bit for bit, so the sign of a zero counts
    bool ok;
};

// Uses EXPECT rather than ASSERT, so one wrong token does not hide the rest of its table. The
// token is printed in brackets to make blanks and an empty string visible.
void expect_single(const SingleCase& c) {
    const vex_single_result r = to_single(c.text);
    EXPECT_EQ(r.ok, c.ok) << "[" << c.text << "]";
    EXPECT_EQ(bits(r.value), bits(c.expected))
        << "[" << c.text << "] gave " << std::hexfloat << r.value << " expected " << c.expected;
}

TEST(TextToSingle, OrdinaryRepliesGiveTheNearestSingle) {
    const SingleCase cases[] = {
        {"4.4", 4.400000095367431640625f, true},
        {"0.1", 0.100000001490116119384765625f, true},
        {"50", 50.0f, true},
        {"2.2", 2.2000000476837158203125f, true},
        {"0.787", 0.787000000476837158203125f, true},
        {"3.4e38", 339999995214436424907732413799364296704.0f, true},
        {"3.4028235e38", std::numeric_limits<float>::max(), true},
        {"16777217", 16777216.0f, true}, // ties to even
        {"16777219", 16777220.0f, true},
        {"1.17549435e-38", 0x1p-126f, true},
        {"1.1754942e-38", 0x1.fffffcp-127f, true},
        {"", 0.0f, true},
        {"\t\v\f\r\n 7", 7.0f, true},
    };
    for (const auto& c : cases)
        expect_single(c);
}

// A sign after the digits starts an exponent without any letter: "1.5+3" is 1.5 x 10^3 = 1500. An
// exponent with no digits counts as zero, so "12-" is 12. In "--5" the second sign already begins
// the exponent, which leaves a mantissa without digits and therefore positive zero.
TEST(TextToSingle, SignsPointsAndExponentForms) {
    const SingleCase cases[] = {
        {"1.5+3", 1500.0f, true},
        {"1-2", 0.00999999977648258209228515625f, true},
        {"12-", 12.0f, true},
        {"1e", 1.0f, true},
        {"1.5e+", 1.5f, true},
        {"1q2", 100.0f, true},
        {"1d2", 100.0f, true},
        {"1E2", 100.0f, true},
        {"1Q-2", 0.00999999977648258209228515625f, true},
        {".5e1", 5.0f, true},
        {"-.5", -0.5f, true},
        {"+2.", 2.0f, true},
        {"1e00005", 100000.0f, true},
        {"1e-0000000000000000000001", 0.1f, true},
        {"000.000125e4", 1.25f, true},
        // No significant digit: positive zero whatever the signs and the exponent.
        {"-0", 0.0f, true},
        {".", 0.0f, true},
        {"+", 0.0f, true},
        {"--5", 0.0f, true},
        {"+-5", 0.0f, true},
        {"-0e99999", 0.0f, true},
        // Characters left over after the exponent.
        {"1e+-3", inf_f, false},
        {"1.5+3-", inf_f, false},
        {"1e5.5", inf_f, false},
        {"1..5", inf_f, false},
        {"1ee5", inf_f, false},
        {"-1x", -inf_f, false},
        {"1 ", inf_f, false},
        {"0x10", inf_f, false},
    };
    for (const auto& c : cases)
        expect_single(c);
}

// The same value can succeed or fail depending on how it is written. 10^-46 as "1e-46" underflows
// quietly to zero, but as "0.", 45 zeros and "1" it has no negative exponent and fails with
// infinity. In the other direction, "1" with 43 zeros and "e-1" is 10^42, far too large, yet gives
// zero with ok set.
TEST(TextToSingle, OutOfRangeFollowsTheWrittenExponentSign) {
    const std::string zeros45(45, '0');
    const SingleCase cases[] = {
        {"1e-50", 0.0f, true},
        {"-1e-50", -0.0f, true},
        {"1e-99999", 0.0f, true},
        {"-1e-99999", -0.0f, true},
        {"1e-46", 0.0f, true},
        {"7e-46", 0.0f, true},
        {"3.5e38", inf_f, false},
        {"-3.5e38", -inf_f, false},
        {"1e39", inf_f, false},
        {"1e99999", inf_f, false},
        {"3.4028236e38", inf_f, false},
        // Values past a limit but written with a negative exponent become zero.
        {"35000000000000000000000000000000000000000e-2", 0.0f, true},
        {std::string("1").append(43, '0') + "e-1", 0.0f, true},
        {std::string("-1").append(43, '0') + "e-1", -0.0f, true},
        // Written without one they fail, even below the smallest subnormal.
        {"0." + zeros45 + "1", inf_f, false},
        {std::string("0.").append(48, '0') + "1", inf_f, false},
        // F is exactly 2^-150 here: just under the underflow limit.
        {"7.0064923216240854e-46", 0.0f, true},
        {"0." + zeros45 + "70064923216240854", inf_f, false},
        // A mantissa too long for an exponent of five digits.
        {std::string("1").append(10000, '0') + "e-10000", 0.0f, true},
        {std::string("1").append(100000, '0'), inf_f, false},
        {std::string("0.").append(100000, '0') + "1", inf_f, false},
    };
    for (const auto& c : cases)
        expect_single(c);
}

// The case at 2.5 units is the one that fixes the rule: rounding to even would give 2 units of
// 2^-149, and 3 is expected. At 1.5 units both rules give 2. "7.1e-46" lies just above half a
// unit, about 7.006e-46, and so becomes the smallest subnormal instead of zero.
TEST(TextToSingle, SubnormalsRoundTiesAwayFromZero) {
    const SingleCase cases[] = {
        {"7.1e-46", 0x1p-149f, true},
        {"1e-45", 0x1p-149f, true},
        {"-1e-45", -0x1p-149f, true},
        // F is exactly 2.5 x 2^-149 and 1.5 x 2^-149: the ties go up.
        {"3.5032461608120427e-45", 0x3p-149f, true},
        {"2.1019476964872256e-45", 0x2p-149f, true},
        {"1e-40", 0x1.16c2p-133f, true},
    };
    for (const auto& c : cases)
        expect_single(c);
}

// Each step rounds to double on its own, so some results differ from the nearest single;
// the comments give the nearest for contrast.
TEST(TextToSingle, MethodResultsThatAreNotTheNearestSingle) {
    // The first case shows the effect of two roundings. The text lies slightly above 1 + 2^-24,
    // the midpoint between two singles, but the nearest double is that midpoint itself. The second
    // rounding then sees a tie and picks the even neighbour, 1.0. A converter that rounds only
    // once would fail these cases.
    const SingleCase cases[] = {
        {"1.0000000596046448", 1.0f, true},         // nearest 1.00000011920928955078125
        {"16777217.0000000001", 16777216.0f, true}, // nearest 16777218
        {"4.85367450714111328125000000e1", 0x1.844b42p+5f, true}, // an exact tie: even is ...40
        {"6.6895259219279047e-15", 0x1.e207fap-48f, true},        // nearest 0x1.e207f8p-48
        {"5.6335814718997755e-33", 0x1.d40506p-108f, true},       // k below the table
        {"3.92582149679939624877910542210e-28", 0x1.f1a832p-92f, true}, // 30 digits, 27 used
        {"9.9766635271300027e-40", 0x1.5ba2ep-130f, true},              // subnormal
        {"6.38396547884778537086078105e-41", 0x1.63eap-134f, true},     // 10^k from 10^-85
    };
    for (const auto& c : cases)
        expect_single(c);
}

TEST(PowerOfTenTable, EachEntryIsTheNearestDouble) {
    // The reference value comes from parsing "1e<j>" with the standard library, so it does not
    // depend on the table under test.
    auto nearest = [](int j) {
        const std::string text = "1e" + std::to_string(j);
        double v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        return v;
    };
    // Both bounds are inclusive, and the entry for 10^j sits at index j - table_min. A change to
    // either bound must keep the array at table_max - table_min + 1 entries.
    for (int j = vex_pow10::table_min; j <= vex_pow10::table_max; ++j)
        EXPECT_EQ(bits(vex_pow10::table[j - vex_pow10::table_min]), bits(nearest(j))) << j;
    // These two powers are constants of their own, which the loop over the array does not check.
    EXPECT_EQ(bits(vex_pow10::minus66), bits(nearest(-66)));
    EXPECT_EQ(bits(vex_pow10::minus85), bits(nearest(-85)));
}

struct DoubleCase {
    std::string text;
    double expected;
    bool ok;
};

// The limits are tested from both sides. "1.7976931348623158e308" still rounds to the largest
// double, while a last digit of 9 passes the midpoint beyond it and fails.
// "2.4703282292062328e-324" is just over half the smallest subnormal and rounds up to it. As with
// singles, a negative written exponent turns an excessive value into zero: "1" with 320 zeros and
// "e-1" is 10^319.
TEST(TextToDouble, NearestDoubleAndRangeRules) {
    const DoubleCase cases[] = {
        {"0.1", 0.1, true},
        {"1.5+3", 1500.0, true},
        {"1-2", 0.01, true},
        {"-2.7", -2.7, true},
        {"1.0000000596046448", 1.0000000596046448, true},
        {"1e308", 1e308, true},
        {"1.7976931348623158e308", std::numeric_limits<double>::max(), true},
        {"1.7976931348623159e308", inf_d, false},
        {"2e308", inf_d, false},
        {"-2e308", -inf_d, false},
        {"1e310", inf_d, false},
        {"1e00308", 1e308, true},
        {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min(), true},
        {"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min(), true},
        {"2e-324", 0.0, true}, // within the exponent limits, nearest double is zero
        {"-2e-324", -0.0, true},
        {"1e-400", 0.0, true},
        {"-1e-330", -0.0, true},
        {std::string("1").append(320, '0') + "e-1", 0.0, true},
        {std::string("0.").append(330, '0') + "1", inf_d, false},
        {"-0", 0.0, true},
        {"--5", 0.0, true},
        {"", 0.0, true},
        {"1e+-3", inf_d, false},
        {"1e5.5", inf_d, false},
    };
    for (const auto& c : cases) {
        const vex_double_result r = to_double(c.text);
        // Only the first 40 characters are printed, because some tokens in the table have over
        // 300.
        EXPECT_EQ(r.ok, c.ok) << "[" << c.text.substr(0, 40) << "]";
        EXPECT_EQ(bits(r.value), bits(c.expected))
            << "[" << c.text.substr(0, 40) << "] gave " << std::hexfloat << r.value;
    }
}

// Digits far beyond those kept must still decide a rounding that is otherwise a tie,
// and huge mantissas and exponents must not overflow the exponent arithmetic.
TEST(TextToDouble, LongTokensRoundCorrectly) {
    // With zeros alone behind it the tie goes to the even double, ...992. A single 1 after 5000
    // zeros puts the value above the midpoint, so ...994 is expected. The form with "e-5001" moves
    // the point back by 5001 places and has the same value, so the deciding digit must count
    // wherever the point stands.
    const std::string tie = "9007199254740993"; // 2^53 + 1, halfway between two doubles
    const std::string zeros(5000, '0');
    const DoubleCase cases[] = {
        {tie, 9007199254740992.0, true},
        {tie + "." + zeros, 9007199254740992.0, true},
        {tie + "." + zeros + "1", 9007199254740994.0, true},
        {tie + zeros + "1e-5001", 9007199254740994.0, true},
        {"-" + tie + zeros + "1e-5001", -9007199254740994.0, true},
        {std::string("0.").append(1000000, '0') + "1e1000001", 1.0, true},
        {std::string("1").append(10000, '0') + "e-10000", 1.0, true},
        {std::string("1").append(1000000, '0'), inf_d, false},
        {"1e99999999999999999999999999999999", inf_d, false},
        {"1e-99999999999999999999999999999999", 0.0, true},
        {std::string(1000000, '7') + "e-999999999999999999999999999", 0.0, true},
        {std::string("1e").append(100000, '9'), inf_d, false},
    };
    for (const auto& c : cases) {
        const vex_double_result r = to_double(c.text);
        EXPECT_EQ(r.ok, c.ok) << "[" << c.text.substr(0, 40) << "...]";
        EXPECT_EQ(bits(r.value), bits(c.expected))
            << "[" << c.text.substr(0, 40) << "...] gave " << std::hexfloat << r.value;
    }
}

// The nearest double whatever rounding mode the caller runs in, and the caller's mode and
// exception flags left as they were (an overflowing and an underflowing token included).
TEST(TextToDouble, NearestInAnyModeAndTheFloatingPointEnvironmentUntouched) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"9783+46", 0x1.0bc083ae9171ap+166}, // rounds up in FE_UPWARD
        {"-9783+46", -0x1.0bc083ae9171ap+166}, {"0.1", 0.1},
        {"1.7976931348623159e308", inf_d},     {"2e-324", 0.0},
    };
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        for (const Case& c : cases) {
            std::fesetround(mode);
            // The flags are sticky, so they are cleared after the mode is set and directly before
            // the call. Whatever is found afterwards was raised by the conversion.
            std::feclearexcept(FE_ALL_EXCEPT);
            const vex_double_result r = to_double(c.text);
            // Flags and mode are captured before any other floating-point work. FE_ALL_EXCEPT
            // includes FE_INEXACT, so even a plain inexact token such as "0.1" may leave no trace.
            const int flags = std::fetestexcept(FE_ALL_EXCEPT);
            const int after = std::fegetround();
            // Rounding to nearest returns before the expectations run, so that they and the
            // following tests do not work in a directed mode.
            std::fesetround(FE_TONEAREST);
            EXPECT_EQ(bits(r.value), bits(c.expected)) << c.text << " mode " << mode;
            EXPECT_EQ(after, mode) << c.text;
            EXPECT_EQ(flags, 0) << c.text << " mode " << mode;
        }
    }
}

// An integer item given a token with a point or an exponent: nearest double, then narrowed.
TEST(TextToDouble, ThenTruncatedForAnIntegerItem) {
    struct Case {
        std::string text;
        std::int32_t expected;
        bool ok;
    };
    // Values outside 32 bits but below 2^63 keep their low 32 bits: 10^10 - 2 x 2^32 = 1410065408,
    // and 2^32 + 1 leaves 1. "1e19" is beyond 2^63 and gives 0, still as a success. "1e400"
    // already fails in the conversion to double.
    const Case cases[] = {
        {"2.7", 2, true},
        {"-2.7", -2, true},
        {"1e3", 1000, true},
        {"1.e5", 100000, true},
        {".5", 0, true},
        {".", 0, true},
        {"1.5e", 1, true},
        {"1e10", 1410065408, true},
        {"4294967297.0", 1, true},
        {"1e19", 0, true},
        {"2147483648.5", -2147483647 - 1, true},
        {"1e400", 0, false},
    };
    for (const auto& c : cases) {
        const vex_double_result r = to_double(c.text);
        EXPECT_EQ(r.ok, c.ok) << "[" << c.text << "]";
        // After a failed conversion the value is only an infinity, so there is no integer to
        // compare.
        if (r.ok) {
            EXPECT_EQ(vex_truncate_to_int32(r.value), c.expected) << "[" << c.text << "]";
        }
    }
}

// Blanks are skipped even between the sign and the digits, so "- 4 2 " is -42, but a tab is
// rejected. A failure returns 0, which a valid "0" or a lone sign also gives, so callers need ok
// to tell them apart. The tokens for -2^63 and 2^64 have all low 32 bits zero: an accumulator that
// wrapped would pass them as a valid 0.
TEST(TextToInt32, Cases) {
    struct Case {
        std::string text;
        std::int32_t expected;
        bool ok;
    };
    const Case cases[] = {
        {"123", 123, true},
        {"-5", -5, true},
        {"007", 7, true},
        {"+", 0, true},
        {"-", 0, true},
        {"", 0, true},
        {"  42", 42, true},
        {"- 4 2 ", -42, true},
        {"2147483647", 2147483647, true},
        {"-2147483648", -2147483647 - 1, true},
        {"-0000000000000000000000002147483648", -2147483647 - 1, true},
        {"2147483648", 0, false},
        {"-2147483649", 0, false},
        {"99999999999999999999", 0, false},
        {"-9223372036854775808", 0, false},
        {"18446744073709551616", 0, false},
        {"1-2", 0, false},
        {"+-1", 0, false},
        {"1.5", 0, false},
        {"1e3", 0, false},
        {"\t5", 0, false},
        {"5\t", 0, false},
    };
    for (const auto& c : cases) {
        const vex_int32_result r = to_int32(c.text);
        EXPECT_EQ(r.ok, c.ok) << "[" << c.text << "]";
        EXPECT_EQ(r.value, c.expected) << "[" << c.text << "]";
    }
}

TEST(TruncateToInt32, LowBitsBelowTwoToThe63) {
    struct Case {
        double value;
        std::int32_t expected;
    };
    // The result is the low 32 bits read as signed: -2147483649 wraps to 2147483647, and 2^63 -
    // 1024, the largest double below 2^63, gives -1024. From 2^63 upwards the result is 0 by rule,
    // not by wrapping, since 9.3e18 has nonzero low bits. Infinities and NaN give 0 as well.
    const Case cases[] = {
        {2.7, 2},
        {-2.7, -2},
        {-0.5, 0},
        {2147483648.0, -2147483647 - 1},
        {-2147483649.0, 2147483647},
        {1e10, 1410065408},
        {4294967297.0, 1},
        {9.2e18, -1650982912},
        {0x1.fffffffffffffp62, -1024},
        {9.3e18, 0},
        {-0x1p63, 0},
        {inf_d, 0},
        {-inf_d, 0},
        {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vex_truncate_to_int32(c.value), c.expected) << std::hexfloat << c.value;
}

} // namespace
