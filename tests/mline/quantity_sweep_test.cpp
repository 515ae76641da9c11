#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/mline/number_text.hpp"
#include "tools/mline/quantity.hpp"
#include "tools/mline/sweep.hpp"

using namespace mline;

namespace {

struct quantity_case {
    const char* text;
    quantity_kind kind;
    double value; // NAN: an error is expected
};

const quantity_case quantity_cases[] = {
    {"1.6mm", quantity_kind::length, 0.0016}, // the double nearest the decimal, not 1.6*0.001
    {"35um", quantity_kind::length, 35e-6},
    {"35\u00b5m", quantity_kind::length, 35e-6},
    {"10mil", quantity_kind::length, 254e-6},
    {"0.062in", quantity_kind::length, 0.062 * 0.0254},
    {"2cm", quantity_kind::length, 0.02},
    {"1m", quantity_kind::length, 1}, // a lone m is the metre
    {"1.6e-3", quantity_kind::length, 1.6e-3},
    {"1.6e-3m", quantity_kind::length, 1.6e-3},
    {".5mm", quantity_kind::length, 0.0005},
    {"-1mm", quantity_kind::length, -0.001},
    {"+2mm", quantity_kind::length, 0.002},
    {"2.4GHz", quantity_kind::frequency, 2.4e9},
    {"100MHz", quantity_kind::frequency, 1e8},
    {"2.4G", quantity_kind::frequency, 2.4e9},
    {"50", quantity_kind::frequency, 50},
    {"50ohm", quantity_kind::impedance, 50},
    {"1kohm", quantity_kind::impedance, 1000},
    {"75\u03a9", quantity_kind::impedance, 75},
    {"90deg", quantity_kind::angle, 90},
    {"90", quantity_kind::angle, 90},
    {"1.72e-8ohm*m", quantity_kind::resistivity, 1.72e-8},
    {"17.2nohm*m", quantity_kind::resistivity, 1.72e-8},
    {"4.4", quantity_kind::plain, 4.4},
    // errors
    {"", quantity_kind::length, NAN},
    {"mm", quantity_kind::length, NAN},
    {".", quantity_kind::length, NAN},
    {"3xx", quantity_kind::length, NAN},
    {"3 mm", quantity_kind::length, NAN},
    {"1.6mm ", quantity_kind::length, NAN},
    {"2.4GHz", quantity_kind::length, NAN},
    {"1.6mm", quantity_kind::frequency, NAN},
    {"4.4x", quantity_kind::plain, NAN},
    {"4.4m", quantity_kind::plain, NAN},
    {"inf", quantity_kind::plain, NAN},
    {"nan", quantity_kind::length, NAN},
    {"1e999", quantity_kind::plain, NAN},
    {"1e-999", quantity_kind::plain, NAN},
    {"1e", quantity_kind::plain, NAN},
    {"0x10", quantity_kind::plain, NAN},
    {"1.2.3", quantity_kind::plain, NAN},
};

} // namespace

TEST(Quantity, ParsesSuffixesUnitsAndRejectsTheRest) {
    for (const quantity_case& c : quantity_cases) {
        const auto r = parse_quantity(c.text, c.kind);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::holds_alternative<parse_error>(r)) << c.text;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<double>(r))
            << c.text << ": " << std::get<parse_error>(r).message;
        EXPECT_DOUBLE_EQ(std::get<double>(r), c.value) << c.text;
    }
    // Decimal prefixes are exact: the same double as the plain decimal.
    EXPECT_EQ(std::get<double>(parse_quantity("1.6mm", quantity_kind::length)), 0.0016);
    EXPECT_EQ(std::get<double>(parse_quantity("2.4GHz", quantity_kind::frequency)), 2.4e9);
}

TEST(Sweep, ListsAndRangesGiveTheirPoints) {
    struct sweep_case {
        const char* text;
        std::vector<double> values;
        bool log;
    };
    const sweep_case cases[] = {
        {"1mm", {0.001}, false},
        {"1mm,2mm,3mm", {0.001, 0.002, 0.003}, false},
        {"1:2:5", {1, 1.25, 1.5, 1.75, 2}, false},
        {"2:1:3", {2, 1.5, 1}, false},
        {"5:9:1", {5}, false},
        {"1:1000:4:log", {1, 10, 100, 1000}, true},
        {"1,2:3:2,7", {1, 2, 3, 7}, false},
    };
    for (const sweep_case& c : cases) {
        const auto r = parse_sweep(c.text, quantity_kind::length);
        ASSERT_TRUE(std::holds_alternative<sweep_values>(r)) << c.text;
        const sweep_values& v = std::get<sweep_values>(r);
        ASSERT_EQ(v.values.size(), c.values.size()) << c.text;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_NEAR(v.values[i], c.values[i], 1e-12 * std::fabs(c.values[i])) << c.text;
        EXPECT_EQ(v.logarithmic, c.log) << c.text;
    }
    // Both ends of a range are exactly the values typed.
    const auto r =
        std::get<sweep_values>(parse_sweep("0.1GHz:3GHz:7:log", quantity_kind::frequency));
    EXPECT_EQ(r.values.front(), 1e8);
    EXPECT_EQ(r.values.back(), 3e9);
}

TEST(Sweep, MalformedRangesAreErrors) {
    for (const char* text :
         {"1:2", "1:2:0", "1:2:-3", "1:2:x", "1:2:3:lin", "1:2:3:log:x", "0:1:3:log", "-1:1:3:log",
          "1,,2", "1:2:2.5", "1:2:20000000", "1mm:2xx:3"}) {
        EXPECT_TRUE(std::holds_alternative<parse_error>(parse_sweep(text, quantity_kind::length)))
            << text;
    }
}

TEST(Sweep, CombinationsRunTheLastAxisFastest) {
    std::vector<std::vector<std::size_t>> seen;
    EXPECT_TRUE(for_each_combination({2, 1, 3}, [&](const std::vector<std::size_t>& i) {
        seen.push_back(i);
        return true;
    }));
    const std::vector<std::vector<std::size_t>> expected = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2},
                                                            {1, 0, 0}, {1, 0, 1}, {1, 0, 2}};
    EXPECT_EQ(seen, expected);
    int calls = 0;
    EXPECT_FALSE(
        for_each_combination({5}, [&](const std::vector<std::size_t>&) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

TEST(NumberText, ShortestTextReadsBackAsTheSameDouble) {
    for (double v :
         {0.1, 1.0 / 3, 49.1526442607194, 6.0901723276090536e-09, 1e300, 5e-324, -2.5, 0.0}) {
        const std::string s = shortest(v);
        EXPECT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
    }
    EXPECT_EQ(shortest(0.0016), "0.0016");
    EXPECT_EQ(shortest(INFINITY), "inf");
}
