/*
 * Checks the way from the text of an option to the points of a run. parse_quantity turns one
 * number with its unit into a double in the base unit, and parse_sweep builds lists and ranges of
 * such numbers, both returning a variant of value or parse_error. The value lists then go into
 * run_inputs, whose order decides how combinations are numbered; input_point_at computes one from
 * its index, while input_walk steps from one to the next and must agree with it. Much of the
 * comparison is exact, since a computed point should be the same double as the typed decimal. The
 * last test covers the way back, from a double to its shortest text.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/inputs/number_text.hpp"
#include "engine/inputs/quantity.hpp"
#include "engine/inputs/run_inputs.hpp"
#include "engine/inputs/sweep.hpp"

using namespace mline;

namespace {

// One text read as one kind. The kind matters as much as the text: 1oz is a thickness of 35e-6 but
// an error as a length.
struct quantity_case {
    const char* text;
    quantity_kind kind;
    double value; // NAN: an error is expected
};

// Values are in the base unit of their kind, with angles in degrees. 17.2nohm*m is 17.2 times
// 1e-9, so 1.72e-8, and 0.5oz is half of 35e-6. Both code points for micro, U+00B5 and U+03BC, are
// accepted. Among the errors, 1e-999 is refused rather than rounded to zero, and the huge
// exponents test that adding a prefix's power of ten to one at the limit of 64 bits does not
// produce a value.
const quantity_case quantity_cases[] = {
    {"1.6mm", quantity_kind::length, 0.0016}, // the double nearest the decimal, not 1.6*0.001
    {"35um", quantity_kind::length, 35e-6},
    {"35\u00b5m", quantity_kind::length, 35e-6},
    {"10mil", quantity_kind::length, 254e-6},
    {"0.062in", quantity_kind::length, 0.062 * 0.0254},
    {"2cm", quantity_kind::length, 0.02},
    {"1m", quantity_kind::length, 1},          // a lone m is the metre
    {"1.6e-3", quantity_kind::length, 1.6e-3}, // a bare number: the sweep rules refuse it
    {"1oz", quantity_kind::thickness, 35e-6},
    {"0.5oz", quantity_kind::thickness, 17.5e-6},
    {"58MS/m", quantity_kind::conductivity, 58e6},
    {"1oz", quantity_kind::length, NAN},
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
    {"2nm", quantity_kind::length, 2e-9},
    {"35\u03bcm", quantity_kind::thickness, 35e-6},
    // errors
    {"", quantity_kind::length, NAN},
    {"mm", quantity_kind::length, NAN},
    {".", quantity_kind::length, NAN},
    {"3xx", quantity_kind::length, NAN},
    {"3 mm", quantity_kind::length, NAN},
    {"1.6mm ", quantity_kind::length, NAN},
    {"2.4GHz", quantity_kind::length, NAN},
    {"1.6mm", quantity_kind::frequency, NAN},
    // the metre takes the prefixes of a board's sizes only
    {"0.001km", quantity_kind::length, NAN},
    {"1e-6Mm", quantity_kind::length, NAN},
    {"1000pm", quantity_kind::length, NAN},
    {"1fm", quantity_kind::thickness, NAN},
    {"1Tm", quantity_kind::length, NAN},
    {"4.4x", quantity_kind::plain, NAN},
    {"4.4m", quantity_kind::plain, NAN},
    {"inf", quantity_kind::plain, NAN},
    {"nan", quantity_kind::length, NAN},
    {"1e999", quantity_kind::plain, NAN},
    {"1e-999", quantity_kind::plain, NAN},
    {"1e", quantity_kind::plain, NAN},
    {"0x10", quantity_kind::plain, NAN},
    {"1.2.3", quantity_kind::plain, NAN},
    {"1e9223372036854775807GHz", quantity_kind::frequency, NAN},
    {"1e-9223372036854775808nohm*m", quantity_kind::resistivity, NAN},
    {"1e99999999999999999999999", quantity_kind::plain, NAN},
};

} // namespace

TEST(Quantity, ParsesSuffixesUnitsAndRejectsTheRest) {
    for (const quantity_case& c : quantity_cases) {
        const auto r = parse_quantity(c.text, c.kind);
        // NAN compares unequal even to itself, so the marker for an expected error has to be
        // tested with isnan.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::holds_alternative<parse_error>(r)) << c.text;
            continue;
        }
        // The message is streamed only when the assertion fails, that is when r holds a
        // parse_error. Evaluated on success, this std::get would throw.
        ASSERT_TRUE(std::holds_alternative<double>(r))
            << c.text << ": " << std::get<parse_error>(r).message;
        // EXPECT_DOUBLE_EQ tolerates a difference of up to four units in the last place, which is
        // why exactness is checked separately below.
        EXPECT_DOUBLE_EQ(std::get<double>(r), c.value) << c.text;
    }
    // Decimal prefixes are exact: the same double as the plain decimal.
    EXPECT_EQ(std::get<double>(parse_quantity("1.6mm", quantity_kind::length)), 0.0016);
    EXPECT_EQ(std::get<double>(parse_quantity("2.4GHz", quantity_kind::frequency)), 2.4e9);
}

TEST(Sweep, ListsAndRangesGiveTheirPoints) {
    struct sweep_case {
        const char* text;
        quantity_kind kind;
        std::vector<double> values;
        bool log;
    };
    // A count includes both ends, so 1:2:5 has four intervals of 0.25, and 1:1000:4:log multiplies
    // by 10 each time. A step is written without sign even when the range falls, as in 2mm:1mm.
    // Steps that do not fit end before the limit: from 1mm by 0.3mm the last point is 1.9mm, as
    // 2.2mm would pass 2mm. Angles come back in degrees, so 0.5rad becomes about 28.65.
    const sweep_case cases[] = {
        {"1mm", quantity_kind::length, {0.001}, false},
        {"1mm,2mm,3mm", quantity_kind::length, {0.001, 0.002, 0.003}, false},
        {"1:2:5", quantity_kind::plain, {1, 1.25, 1.5, 1.75, 2}, false},
        {"2:1:3", quantity_kind::plain, {2, 1.5, 1}, false},
        {"1:1000:4:log", quantity_kind::plain, {1, 10, 100, 1000}, true},
        {"1,2:3:2,7", quantity_kind::plain, {1, 2, 3, 7}, false},
        {"0Hz,1GHz", quantity_kind::frequency, {0, 1e9}, false},
        {"0:2GHz:3", quantity_kind::frequency, {0, 1e9, 2e9}, false},
        {"1mm:2mm:step=0.25mm",
         quantity_kind::length,
         {1e-3, 1.25e-3, 1.5e-3, 1.75e-3, 2e-3},
         false},
        {"1mm:2mm:step=0.3mm", quantity_kind::length, {1e-3, 1.3e-3, 1.6e-3, 1.9e-3}, false},
        {"2mm:1mm:step=0.5mm", quantity_kind::length, {2e-3, 1.5e-3, 1e-3}, false},
        {"0:1rad:step=0.5rad", quantity_kind::angle, {0, 0.5 * 180 / M_PI, 180 / M_PI}, false},
        {"1oz,0.5oz,2oz", quantity_kind::thickness, {35e-6, 17.5e-6, 70e-6}, false},
    };
    for (const sweep_case& c : cases) {
        const auto r = parse_sweep(c.text, c.kind);
        ASSERT_TRUE(std::holds_alternative<sweep_values>(r))
            << c.text << ": " << std::get<parse_error>(r).message;
        const sweep_values& v = std::get<sweep_values>(r);
        // The sizes must agree before the loop indexes both vectors.
        ASSERT_EQ(v.values.size(), c.values.size()) << c.text;
        // The tolerance is relative to the expected value, so for an expected 0 it is 0 as well
        // and the point must be exactly zero.
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_NEAR(v.values[i], c.values[i], 1e-12 * std::fabs(c.values[i])) << c.text;
        EXPECT_EQ(v.logarithmic, c.log) << c.text;
    }
    // Both ends of a range are exactly the values typed.
    const auto r =
        std::get<sweep_values>(parse_sweep("0.1GHz:3GHz:7:log", quantity_kind::frequency));
    // The ends are compared exactly because powers and logarithms could leave them off by a last
    // digit, and the typed limits would then be missing from the results.
    EXPECT_EQ(r.values.front(), 1e8);
    EXPECT_EQ(r.values.back(), 3e9);
}

// Every point of a range that is a short decimal is the double nearest that decimal, as if
// it had been typed: linear points, steps, and logarithmic points on a decade.
TEST(Sweep, PointsThatAreDecimalsAreExactlyThoseDecimals) {
    struct exact_case {
        const char* text;
        quantity_kind kind;
        std::vector<double> values; // compared with ==
    };
    // Adding up a binary step would fail here: 0.1 + 0.2 already differs from 0.3 in the last
    // place. The points in mil are 25.4e-6 each, so 11mil must be the double nearest 279.4e-6.
    const exact_case cases[] = {
        {"1GHz:2GHz:step=0.1GHz",
         quantity_kind::frequency,
         {1e9, 1.1e9, 1.2e9, 1.3e9, 1.4e9, 1.5e9, 1.6e9, 1.7e9, 1.8e9, 1.9e9, 2e9}},
        {"0.1mm:0.7mm:7", quantity_kind::length, {1e-4, 2e-4, 3e-4, 4e-4, 5e-4, 6e-4, 7e-4}},
        {"1mm:3mm:5", quantity_kind::length, {1e-3, 1.5e-3, 2e-3, 2.5e-3, 3e-3}},
        {"10mil:12mil:3", quantity_kind::length, {254e-6, 279.4e-6, 304.8e-6}},
        {"1:1e6:7:log", quantity_kind::plain, {1, 10, 100, 1e3, 1e4, 1e5, 1e6}},
    };
    for (const exact_case& c : cases) {
        // A parse error makes std::get throw, which fails the test without the text of the case
        // being printed.
        const auto v = std::get<sweep_values>(parse_sweep(c.text, c.kind)).values;
        EXPECT_EQ(v, c.values) << c.text;
    }
    // 21 points over two decades: every tenth is a decade, exactly.
    const auto log =
        std::get<sweep_values>(parse_sweep("0.1GHz:10GHz:21:log", quantity_kind::frequency)).values;
    // Twenty intervals over two decades give ten to a decade, so index 10 is 1e8 times
    // 100^(10/20), or 1e9.
    ASSERT_EQ(log.size(), 21u);
    EXPECT_EQ(log[10], 1e9);
    EXPECT_EQ(shortest(log[20]), shortest(1e10));
    // A quarter of the way is 1e8 times the square root of 10, which is no short decimal, so a
    // tolerance is needed. At about 3.16e8 it allows some five steps between neighbouring doubles.
    EXPECT_NEAR(log[5], std::sqrt(10) * 1e8, 1e-15 * log[5]);
    const auto many =
        std::get<sweep_values>(parse_sweep("1MHz:100GHz:501:log", quantity_kind::frequency)).values;
    // From 1e6 to 1e11 there are five decades in 500 intervals, so each hundredth point is a power
    // of ten: index 100 is 1e7 and index 500 is 1e11.
    for (std::size_t i = 0; i < many.size(); i += 100)
        EXPECT_EQ(many[i], std::pow(10.0, 6 + static_cast<double>(i) / 100)) << i;
}

TEST(Sweep, MalformedRangesAreErrors) {
    // A count has to be a whole number of at least two, since a range holds both its ends. A
    // logarithmic range cannot start at zero or below, and log does not combine with a step. Two
    // of the texts are well formed but too large: a count of 20000000, and a step of 1e-9 from 0
    // to 1, which would make about a billion points.
    for (const char* text : {"1:2", "1:2:0", "1:2:1", "1:2:-3", "1:2:x", "1:2:3:lin", "1:2:3:log:x",
                             "0:1:3:log", "-1:1:3:log", "1,,2", "1:2:2.5", "1:2:20000000",
                             "1:2xx:3", "1:2:step=0", "1:2:step=0.5:log", "0:1:step=1e-9"}) {
        EXPECT_TRUE(std::holds_alternative<parse_error>(parse_sweep(text, quantity_kind::plain)))
            << text;
    }
}

// Lengths and frequencies carry their unit; zero is the only bare value. The message
// suggests the unit that the number most likely meant.
TEST(Sweep, BareLengthsAndFrequenciesAreErrorsThatSuggestAUnit) {
    struct bare_case {
        const char* option;
        const char* text;
        quantity_kind kind;
        const char* message;
    };
    // The suggested unit depends on the size of the number as well as on its kind: 1.6 suggests mm
    // and 62 mil, a thickness of 35 suggests um and 1 suggests oz. A comma is taken for a decimal
    // one in 2,3mm but not in 1.5,3mm, where the first number already has its point. Repeated
    // values are found after conversion, so 1mm clashes with 1000um, and 2mm with the middle point
    // of 1mm:3mm:3.
    const bare_case cases[] = {
        {"{h}", "1.6", quantity_kind::length, "a length needs a unit, for example 1.6mm"},
        {"{h}", "62", quantity_kind::length, "a length needs a unit, for example 62mil"},
        {"{t}", "35", quantity_kind::thickness, "a length needs a unit, for example 35um"},
        {"{t}", "1", quantity_kind::thickness, "a length needs a unit, for example 1oz"},
        {"{f}", "2.4", quantity_kind::frequency, "a frequency needs a unit, for example 2.4GHz"},
        {"{f}", "900", quantity_kind::frequency, "a frequency needs a unit, for example 900MHz"},
        {"{f}", "1:10GHz:10", quantity_kind::frequency,
         "a frequency needs a unit, for example 1GHz"},
        {"{w}", "2,3mm", quantity_kind::length,
         "'2,3mm' reads as two values, 2 and 3mm; a decimal takes a point: 2.3mm"},
        {"{w}", "1.5,3mm", quantity_kind::length,
         "'1.5' has no unit: a length needs one, for example 1.5mm"},
        // A zero before the comma, or no unit at all: still a decimal comma, or a value twice.
        {"{h}", "0,2mm", quantity_kind::length,
         "'0,2mm' reads as two values, 0 and 2mm; a decimal takes a point: 0.2mm"},
        {"{f}", "0,1GHz", quantity_kind::frequency,
         "'0,1GHz' reads as two values, 0 and 1GHz; a decimal takes a point: 0.1GHz"},
        {"{er}", "4,4", quantity_kind::plain,
         "'4' is given twice: a list needs each value once; a decimal takes a point: 4.4"},
        {"{w}", "1mm,1000um", quantity_kind::length,
         "'1mm' and '1000um' are one value: a list needs each value once"},
        {"{w}", "1mm:3mm:3,2mm", quantity_kind::length,
         "'1mm:3mm:3' and '2mm' are one value: a list needs each value once"},
        {"{f}", "2.4Ghz", quantity_kind::frequency,
         "unknown unit 'Ghz' in '2.4Ghz' (did you mean GHz? the base unit is Hz)"},
        {"{f}", "2.4mhz", quantity_kind::frequency,
         "unknown unit 'mhz' in '2.4mhz' (did you mean MHz? the base unit is Hz)"},
    };
    for (const bare_case& c : cases) {
        const auto r = parse_sweep(c.text, c.kind, {.option = c.option});
        ASSERT_TRUE(std::holds_alternative<parse_error>(r)) << c.text;
        // The whole message is compared, so a change of wording in the parser has to be repeated
        // in the table above.
        EXPECT_EQ(std::get<parse_error>(r).message, c.message);
    }
    // With --units, a bare length is in that unit; a decimal comma is still an error.
    const sweep_rules in_mils{.option = "{w}", .bare_length = find_length_unit("mil")};
    EXPECT_EQ(std::get<sweep_values>(parse_sweep("10,12", quantity_kind::length, in_mils)).values,
              (std::vector<double>{254e-6, 304.8e-6}));
    // With a default unit the bare 1 would be a valid length, so the decimal comma has to be
    // recognised on its own and not through the missing unit.
    EXPECT_TRUE(
        std::holds_alternative<parse_error>(parse_sweep("1,6mm", quantity_kind::length, in_mils)));
    // The default unit is for lengths; a bare frequency remains an error.
    EXPECT_TRUE(
        std::holds_alternative<parse_error>(parse_sweep("2.4", quantity_kind::frequency, in_mils)));
}

TEST(Sweep, CombinationsRunTheLastWrittenOptionFastest) {
    // Each input first gets one value, because the number of combinations is the product of the
    // list sizes and an empty list would make it zero.
    run_inputs in;
    for (std::size_t i = 0; i < input_count; ++i)
        in.values[i] = {0};
    in.values[static_cast<std::size_t>(input_id::f)] = {1, 2};
    in.values[static_cast<std::size_t>(input_id::w)] = {10, 20, 30};
    in.order = {input_id::f, input_id::er, input_id::w}; // as written: --f, --er, --w
    // The inputs that were not written follow in the order of their ids. Having one value each,
    // they add no combinations, though they stand last where the index runs fastest.
    for (std::size_t i = 0; i < input_count; ++i)
        if (std::find(in.order.begin(), in.order.end(), static_cast<input_id>(i)) == in.order.end())
            in.order.push_back(static_cast<input_id>(i));
    ASSERT_EQ(in.combination_count(), 6u);
    std::vector<std::pair<double, double>> seen;
    input_point p{};
    // One point is reused for all indices, so input_point_at must overwrite what the previous
    // index left in it.
    for (std::size_t i = 0; i < in.combination_count(); ++i) {
        input_point_at(in, i, p);
        seen.emplace_back(value_of(p, input_id::f), value_of(p, input_id::w));
    }
    // The index is split from the last option backwards: for index 4, w takes 4 mod 3 = 1, which
    // is 20, and f takes 4 / 3 = 1, which is 2. The single er between them changes nothing.
    const std::vector<std::pair<double, double>> expected = {{1, 10}, {1, 20}, {1, 30},
                                                             {2, 10}, {2, 20}, {2, 30}};
    EXPECT_EQ(seen, expected);
    // More combinations than a size_t holds are none.
    for (input_id i : {input_id::t, input_id::len, input_id::tand, input_id::rho})
        in.values[static_cast<std::size_t>(i)].assign(1u << 16, 0.0);
    // The four lists multiply the 6 by (2^16)^4 = 2^64, beyond a 64-bit size_t. A count of 0
    // signals this, so callers have to tell it from a run with something to do.
    EXPECT_EQ(in.combination_count(), 0u);
}

// The row engine walks a block's points one after the other: from any first combination,
// each step gives input_point_at's point, across every carry of three swept inputs with a
// single-valued one between them, and with a wideband dielectric resolved at each f.
TEST(Sweep, AWalkFromAnyCombinationGivesEachPointInTurn) {
    for (const dielectric_model d :
         {dielectric_model::constant, dielectric_model::djordjevic_sarkar}) {
        run_inputs in;
        for (std::size_t i = 0; i < input_count; ++i)
            in.values[i] = {traits_of(static_cast<input_id>(i)).fallback};
        in.dielectric = d;
        // Sets an input's values and appends it to the order, so the sequence of the calls below
        // is the order of the options: w runs slowest, and tand is the fastest with more than one
        // value.
        auto set = [&](input_id i, std::vector<double> v) {
            in.values[static_cast<std::size_t>(i)] = std::move(v);
            in.order.push_back(i);
        };
        set(input_id::w, {1e-3, 2e-3});
        set(input_id::er, {4.4});
        set(input_id::f, {1e9, 2e9, 5e9});
        set(input_id::tand, {0.01, 0.02});
        set(input_id::f_ref, {1e9});
        for (std::size_t i = 0; i < input_count; ++i)
            if (std::find(in.order.begin(), in.order.end(), static_cast<input_id>(i)) ==
                in.order.end())
                in.order.push_back(static_cast<input_id>(i));
        const std::size_t n = in.combination_count();
        // Two widths, one er, three frequencies, two loss tangents and one f_ref make 2 * 1 * 3 *
        // 2 * 1 = 12.
        ASSERT_EQ(n, 12u);
        // The starts are chosen for their carries. Combination 5 is the last of the first width,
        // so the next step resets tand and f, passes over er and advances w. Combination 11 is the
        // very last.
        for (std::size_t first : {0u, 1u, 5u, 11u}) {
            input_walk walk(in, first);
            // The walk is stepped once more after the last combination before the loop ends, so
            // next() must tolerate being called there, though that point is not read.
            for (std::size_t i = first; i < n; ++i, walk.next()) {
                input_point p{};
                input_point_at(in, i, p);
                // All inputs are compared, and exactly. A step that updated just the swept values
                // would leave the wideband model's dielectric at the previous frequency and fail
                // here.
                ASSERT_EQ(walk.point(), p) << "combination " << i << " from " << first;
            }
        }
    }
}

TEST(NumberText, ShortestTextReadsBackAsTheSameDouble) {
    // The values include the smallest positive double, 5e-324, and 1.0 / 3, which has no finite
    // decimal form; both must survive the round trip exactly.
    for (double v :
         {0.1, 1.0 / 3, 49.1526442607194, 6.0901723276090536e-09, 1e300, 5e-324, -2.5, 0.0}) {
        const std::string s = shortest(v);
        EXPECT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
    }
    // Reading back is not enough, as a text with 17 digits would do that too. This checks that no
    // digits are written beyond those needed.
    EXPECT_EQ(shortest(0.0016), "0.0016");
    EXPECT_EQ(shortest(INFINITY), "inf");
}
