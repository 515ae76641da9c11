// The web build's std::to_chars and std::from_chars for double (web/src/float_charconv.hpp,
// for a standard library that has none) against the native library's, which the command
// line's bytes come from: the same text for every class of value, and the same readings.
#include "web/src/float_charconv.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// The text is built from the start of the buffer to r.ptr because to_chars writes no terminating
// zero. The shortest form needs far fewer than 400 characters, so r.ec is not looked at.
std::string native_shortest(double v) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string web_shortest(double v) {
    char buf[400];
    const auto r = mline_float_charconv::shortest_text(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// General form with precision 6 follows printf's %g: trailing zeros are dropped and the exponent
// decides between fixed and scientific, so 123456 stays 123456 and 1e-5 becomes 1e-05.
std::string native_six(double v) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

std::string web_six(double v) {
    char buf[400];
    const auto r = mline_float_charconv::precision_text(buf, buf + sizeof buf, v, 6);
    return std::string(buf, r.ptr);
}

// Values of every kind: random bit patterns (every exponent), random decimals of a few
// digits as a user types them, every power of two (where a value's interval is narrower
// below), the whole numbers around 2^53 and up to 1e23 (fixed form written exactly),
// subnormals, and the specials.
std::vector<double> sample_values() {
    // Several entries sit where the shorter notation changes: 1e4 takes five characters either way
    // and stays fixed, while 1e5 would take six against the five of 1e+05. 9007199254740993 is
    // 2^53 + 1, which no double holds, so it enters as 2^53.
    std::vector<double> v = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.1,
                             1e-5,
                             1e-4,
                             1e4,
                             1e5,
                             1e15,
                             1e16,
                             1e17,
                             1e21,
                             1e22,
                             1e23,
                             123456.0,
                             5e-324,
                             2.2250738585072014e-308,
                             1.7976931348623157e308,
                             9007199254740993.0,
                             0.3,
                             2.4e9,
                             50.0,
                             4.4};
    // From the smallest subnormal to the largest power below overflow: 2098 values, each exact in
    // a double.
    for (int e = -1074; e <= 1023; ++e)
        v.push_back(std::ldexp(1.0, e));
    // The fixed seed makes a failure repeat on the next run with the same library.
    std::mt19937_64 rng(20270103);
    for (int i = 0; i < 300000; ++i) {
        const double x = std::bit_cast<double>(rng());
        // One pattern in 2048 has all exponent bits set and is an infinity or a NaN. A NaN must
        // stay out because the round trip below compares with ==, which no NaN passes.
        if (std::isfinite(x)) v.push_back(x);
    }
    // The product is rounded, so few digits going in can still need a long text: 3 * 0.1 is
    // 0.30000000000000004.
    std::uniform_int_distribution<int> digits(1, 999999), exp10(-12, 12);
    for (int i = 0; i < 50000; ++i)
        v.push_back(digits(rng) * std::pow(10.0, exp10(rng)));
    for (double base : {9007199254740992.0, 1e17, 1e20, 1.2345678901234567e20})
        for (int k = -50; k <= 50; ++k)
            v.push_back(base + k * std::nextafter(base, 2 * base) - k * base);
    return v;
}

TEST(WebFloatText, ShortestAndSixDigitsAreTheNativeText) {
    int shown = 0;
    for (const double x : sample_values()) {
        // Much of the sample is positive only, the powers of two for instance, so each value is
        // also tried negated.
        for (const double y : {x, -x}) {
            const std::string want = native_shortest(y), got = web_shortest(y);
            const std::string want6 = native_six(y), got6 = web_six(y);
            // The counter moves only on a mismatch, and the reports stop after 20. The test has
            // failed by then, so the cap hides no failure; it keeps a systematic difference from
            // printing hundreds of thousands of lines. Hexfloat shows the exact value.
            if ((want != got || want6 != got6) && shown++ < 20)
                ADD_FAILURE() << std::hexfloat << y << ": shortest " << want << " / " << got
                              << ", six digits " << want6 << " / " << got6;
        }
    }
    // These are compared as text, so NaN needs no special case here.
    for (const double special : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        EXPECT_EQ(native_shortest(special), web_shortest(special));
        EXPECT_EQ(native_six(special), web_six(special));
    }
}

// The shortest text, 0.123456, has eight characters and the buffer four. The error code must be
// the one std::to_chars gives.
TEST(WebFloatText, ATooSmallBufferIsRefused) {
    char buf[4];
    const auto r = mline_float_charconv::shortest_text(buf, buf + sizeof buf, 0.123456);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
}

// Both readers get the same texts, among them partial numbers and refusals: from_chars takes
// neither a leading plus nor leading white space. The native result is the reference throughout,
// so no expected values are listed.
TEST(WebFloatText, ReadingAgreesWithTheNativeReading) {
    const std::vector<std::string> texts = {"1.5e-3",
                                            "-0.25",
                                            "7",
                                            "1e308",
                                            "1e309",
                                            "-1e309",
                                            "1e-400",
                                            "5e-324",
                                            ".5",
                                            "5.",
                                            "1e",
                                            "1e+",
                                            "2e+3x",
                                            "abc",
                                            "",
                                            "-",
                                            "+1",
                                            " 1",
                                            "inf",
                                            "-INF",
                                            "nan",
                                            "0x10",
                                            "1.2.3",
                                            "1E5",
                                            "123456789012345678901234567890",
                                            "4.9406564584124654e-324",
                                            "0.1e-5e",
                                            "0e999",
                                            "0.000e-99999",
                                            "\t1"};
    for (const std::string& t : texts) {
        // No text here reads as -7, so a reader that reports success without storing a value is
        // caught.
        double want = -7, got = -7;
        const auto a = std::from_chars(t.data(), t.data() + t.size(), want);
        const auto b = mline_float_charconv::general_number(t.data(), t.data() + t.size(), got);
        EXPECT_EQ(a.ec, b.ec) << t;
        // The offset is the number of characters consumed: 4 for 2e+3x, 3 for 1.2.3, and 1 for 1e,
        // whose exponent has no digits.
        EXPECT_EQ(a.ptr - t.data(), b.ptr - t.data()) << t;
        // On an error from_chars leaves its output unchanged, so only the code and the offset are
        // compared, as for 1e309.
        if (a.ec != std::errc()) continue;
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got)) << t;
        } else {
            // Exact equality without a tolerance: a reading one unit off in the last place fails.
            EXPECT_EQ(want, got) << t;
        }
    }
    // Round trip across the two libraries: the native shortest text identifies one double, and the
    // web reader must return that one.
    for (const double x : sample_values()) {
        const std::string t = native_shortest(x);
        double back = 0;
        mline_float_charconv::general_number(t.data(), t.data() + t.size(), back);
        // ASSERT ends the test at the first difference, so one fault does not repeat over some
        // 350,000 samples.
        ASSERT_EQ(back, x) << t;
    }
}

} // namespace
