// The tolerance ranges as typed, the normal quantile that the Monte Carlo draw uses, and the
// percentiles of a sorted sample.
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/signoff/box_cases.hpp"
#include "engine/signoff/key_statistics.hpp"
#include "engine/signoff/tolerance_range.hpp"

namespace {

using namespace mline;

TEST(ToleranceRange, EveryFormGivesItsBoxAboutTheNominal) {
    const struct {
        const char* text;
        quantity_kind kind;
        double nominal, lo, hi;
    } cases[] = {
        {"\xC2\xB1"
         "10%",
         quantity_kind::length, 2e-3, 1.8e-3, 2.2e-3},
        {"+-10%", quantity_kind::length, 2e-3, 1.8e-3, 2.2e-3},
        {"\xC2\xB1"
         "0.02mm",
         quantity_kind::length, 0.1e-3, 0.08e-3, 0.12e-3},
        {"+5um/-3um", quantity_kind::length, 35e-6, 32e-6, 40e-6},
        {"-3um/+5um", quantity_kind::length, 35e-6, 32e-6, 40e-6},
        {"+10%/-0.1", quantity_kind::plain, 4.0, 3.9, 4.4},
        {"4.2:4.6", quantity_kind::plain, 4.4, 4.2, 4.6},
        {"1.5mm:1.7mm", quantity_kind::length, 1.6e-3, 1.5e-3, 1.7e-3},
        {"+-0%", quantity_kind::plain, 3.0, 3.0, 3.0},
    };
    for (const auto& c : cases) {
        auto r = parse_tolerance_range(c.text, c.kind, {"{w}"});
        ASSERT_TRUE(std::holds_alternative<tolerance_range>(r))
            << c.text << ": " << std::get<parse_error>(r).message;
        const auto [lo, hi] = std::get<tolerance_range>(r).around(c.nominal);
        EXPECT_NEAR(lo, c.lo, 1e-15 * std::fabs(c.nominal) + 1e-18) << c.text;
        EXPECT_NEAR(hi, c.hi, 1e-15 * std::fabs(c.nominal) + 1e-18) << c.text;
    }
}

TEST(ToleranceRange, RefusesWhatIsNoRange) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"+-0.02", "needs a unit"},      // a bare length
        {"10%", "a tolerance is"},       // no sign
        {"+5um", "a tolerance is"},      // one side only
        {"+5um/+3um", "a tolerance is"}, // two upper sides
        {"2mm:1mm", "LO is above HI"},   // reversed
        {"+--1%", "not below zero"},     // a negative deviation
        {"1mm:2mm:3", "not one value"},  // a sweep
        {"+-", "missing"},
        {"+-x%", "'x%'"},
    };
    for (const auto& c : cases) {
        auto r = parse_tolerance_range(c.text, quantity_kind::length, {"{w}"});
        ASSERT_TRUE(std::holds_alternative<parse_error>(r)) << c.text;
        EXPECT_NE(std::get<parse_error>(r).message.find(c.says), std::string::npos)
            << c.text << ": " << std::get<parse_error>(r).message;
    }
    // A unit for bare lengths lets them through.
    const length_unit* mm = find_length_unit("mm");
    auto r = parse_tolerance_range("+-0.02", quantity_kind::length, {"{w}", mm});
    ASSERT_TRUE(std::holds_alternative<tolerance_range>(r));
    EXPECT_NEAR(std::get<tolerance_range>(r).around(1e-3).second, 1.02e-3, 1e-18);
}

// The quantile inverts the normal distribution, Phi(x) = erfc(-x / sqrt 2) / 2, to the
// approximation's stated relative accuracy over the centre and both tails: a Newton step on
// Phi from it gives the exact quantile to far better.
TEST(NormalQuantile, InvertsTheNormalDistribution) {
    for (double p :
         {1e-12, 1e-6, 0.00135, 0.02, 0.02425, 0.1, 0.3, 0.7, 0.9, 0.97575, 0.99865, 1 - 1e-9}) {
        const double x = normal_quantile(p);
        const double phi = std::exp(-x * x / 2) / std::sqrt(2 * M_PI);
        const double exact = x - (0.5 * std::erfc(-x / std::sqrt(2.0)) - p) / phi;
        EXPECT_NEAR(x, exact, 1.2e-9 * std::fabs(exact)) << p;
    }
    EXPECT_NEAR(normal_quantile(0.99865), 3.0, 1e-4); // 3 sigma
    EXPECT_EQ(normal_quantile(0.5), 0.0);
    // The raw bits never give 0 or 1.
    EXPECT_GT(open_unit(0), 0.0);
    EXPECT_LT(open_unit(~std::uint64_t{0}), 1.0);
}

// A value inside the box beyond the corners' span is kept as the key's turn; one within the
// margin of round-off is not.
TEST(KeyAccumulator, FindsAValueInsideBeyondTheCorners) {
    key_accumulator a;
    a.nominal(10);
    a.corner(11, 1);
    a.corner(12, 2);
    a.inside(10 - 1e-12, 3);
    EXPECT_FALSE(a.finish(false, 1e-9).beyond);
    key_accumulator b;
    b.nominal(10);
    b.corner(11, 1);
    b.inside(9.5, 3);
    b.inside(11.2, 4);
    const key_summary s = b.finish(false, 1e-9);
    ASSERT_TRUE(s.beyond);
    EXPECT_EQ(s.beyond->at, 3u); // the farther of the two
    EXPECT_EQ(s.min.value, 10);
    EXPECT_EQ(s.max.at, 1u);
}

TEST(Quantile, InterpolatesBetweenOrderStatistics) {
    const std::vector<double> x{1, 2, 4, 8};
    EXPECT_EQ(quantile_of_sorted(x, 0), 1);
    EXPECT_EQ(quantile_of_sorted(x, 1), 8);
    EXPECT_EQ(quantile_of_sorted(x, 0.5), 3);          // h = 1.5
    EXPECT_DOUBLE_EQ(quantile_of_sorted(x, 0.9), 6.8); // h = 2.7
    EXPECT_EQ(quantile_of_sorted({5}, 0.00135), 5);
}

// Every case is a function of its index: the corners are the box's, each sample is drawn
// from its own number, and a normal draw is centred on the nominal.
TEST(BoxCases, CornersAndSamplesDependOnTheirIndexAlone) {
    const std::vector<scalar_box> box{{2, 1, 3}, {10, 9, 12}};
    monte_carlo_plan mc;
    mc.samples = 2000;
    mc.distribution = sample_distribution::normal;
    const box_cases cases(2, mc);
    ASSERT_EQ(cases.count(), 1 + 4 + 2000u);
    std::vector<double> v(2);
    cases.values(4, box, v); // bits 11: both high
    EXPECT_EQ(v, (std::vector<double>{3, 12}));
    cases.values(1, box, v); // bits 00
    EXPECT_EQ(v, (std::vector<double>{1, 9}));
    EXPECT_EQ(cases.name(2, std::vector<std::string>{"w", "h"}), "w+ h-");
    double below = 0, above = 0, sum = 0;
    for (std::size_t c = 5; c < cases.count(); ++c) {
        cases.values(c, box, v);
        sum += v[1];
        (v[1] < 10 ? below : above) += 1;
    }
    // The split normal's mean: each half-normal's mean, sigma sqrt(2 / pi), half the time.
    EXPECT_NEAR(sum / 2000, 10 + 0.5 * (2.0 / 3 - 1.0 / 3) * std::sqrt(2 / M_PI), 0.05);
    EXPECT_NEAR(below / 2000, 0.5, 0.05);
    std::vector<double> again(2);
    cases.values(1234, box, v);
    cases.values(1234, box, again);
    EXPECT_EQ(v, again);
}

} // namespace
