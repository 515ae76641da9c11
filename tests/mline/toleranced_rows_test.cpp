// The engine's sign-off without the command line (as the Python module calls it): each
// toleranced row's extremes are those of the corners' rows made one by one, and the
// probes' check finds no turn in a monotone key.
#include "engine/signoff/toleranced_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/point_rows.hpp"
#include "engine/signoff/box_summary.hpp"

namespace {

using namespace mline;

run_inputs microstrip_point() {
    run_inputs in;
    for (std::size_t i = 0; i < input_count; ++i)
        in.values[i] = {traits_of(static_cast<input_id>(i)).fallback};
    auto set = [&](input_id i, double v, const char* text) {
        in.values[static_cast<std::size_t>(i)] = {v};
        in.texts[static_cast<std::size_t>(i)] = text;
    };
    set(input_id::er, 4.4, "4.4");
    set(input_id::h, 1.6e-3, "1.6mm");
    set(input_id::w, 3e-3, "3mm");
    set(input_id::t, 35e-6, "35um");
    set(input_id::f, 2e9, "2GHz");
    for (std::size_t i = 0; i < input_count; ++i)
        in.order.push_back(static_cast<input_id>(i));
    return in;
}

TEST(TolerancedRows, ExtremesAreThoseOfTheCornersRows) {
    const run_inputs in = microstrip_point();
    run_settings s;
    signoff_plan plan;
    plan.scalars.push_back(
        {"w", std::get<tolerance_range>(parse_tolerance_range("+-10%", quantity_kind::length)),
         "+-10%"});
    plan.scalars.push_back(
        {"h",
         std::get<tolerance_range>(parse_tolerance_range("1.5mm:1.75mm", quantity_kind::length)),
         "1.5mm:1.75mm"});
    ASSERT_FALSE(check_signoff(in, s, false, plan));
    const quantity* z0 = find_quantity("z0_ohm");
    const quantity* delay = find_quantity("delay_s_per_m");
    const signoff_run run{in, s, row_command::analyze, 3, plan, {z0, delay}};
    run_warnings warn;
    const std::vector<toleranced_row> rows = toleranced_rows_of(run, warn);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_FALSE(rows[0].failed()) << rows[0].error;

    solver_cache cache(nullptr);
    input_point p{};
    input_point_at(in, 0, p);
    for (std::size_t k = 0; k < 2; ++k) {
        const quantity* q = run.keys[k];
        double lo = q->value(analyze_row(s, p, cache, warn)), hi = lo;
        for (double w : {2.7e-3, 3.3e-3})
            for (double h : {1.5e-3, 1.75e-3}) {
                input_point c = p;
                c[static_cast<std::size_t>(input_id::w)] = w;
                c[static_cast<std::size_t>(input_id::h)] = h;
                const double v = q->value(analyze_row(s, c, cache, warn));
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        const summarized_key& got = rows[0].keys[k];
        EXPECT_EQ(got.s.min.value, lo) << q->key;
        EXPECT_EQ(got.s.max.value, hi) << q->key;
        EXPECT_FALSE(got.s.beyond) << q->key;
    }
    EXPECT_EQ(rows[0].keys[0].min_at, "w+ h-");
    EXPECT_EQ(rows[0].keys[0].max_at, "w- h+");
}

} // namespace

namespace {

using namespace mline;

signoff_plan plan_of(std::initializer_list<std::pair<const char*, const char*>> ranges) {
    signoff_plan plan;
    for (const auto& [name, text] : ranges)
        plan.scalars.push_back(
            {name, std::get<tolerance_range>(parse_tolerance_range(text, quantity_kind::plain)),
             text});
    return plan;
}

// Two keys of two scalars by an evaluator of its own (as a stackup's parameters would be):
// a = x + 2y, monotone, and b = (x - 0.3)^2, whose least lies inside the box.
case_values evaluate(std::span<const double> v) {
    if (v[1] > 1.6) return {{}, "y too large"}; // only a normal draw's far tail
    return {{v[0] + 2 * v[1], (v[0] - 0.3) * (v[0] - 0.3)}, ""};
}

TEST(SummarizeBox, CornersProbesAndLimitsOverAnEvaluatorOfItsOwn) {
    signoff_plan plan = plan_of({{"x", "+-1"}, {"y", "0.5:1.5"}});
    plan.limits.push_back({"a", 0, 3.5, "a=0:3.5"});
    const std::vector<std::string> keys{"a", "b"};
    const std::vector<double> nominal{0, 1};
    std::vector<recorded_warning> said;
    run_warnings warn(&said);
    const box_result one = summarize_box(plan, nominal, keys, evaluate, 1, warn);
    ASSERT_EQ(one.error, "");
    EXPECT_EQ(one.keys[0].s.min.value, 0);
    EXPECT_EQ(one.keys[0].min_at, "x- y-");
    EXPECT_EQ(one.keys[0].s.max.value, 4);
    EXPECT_EQ(one.keys[0].max_at, "x+ y+");
    EXPECT_FALSE(one.keys[0].s.beyond);
    EXPECT_EQ(one.keys[1].s.min.value, (0 - 0.3) * (0 - 0.3)); // the nominal
    ASSERT_TRUE(one.keys[1].s.beyond);
    EXPECT_LT(one.keys[1].s.beyond->value, 0.09);
    EXPECT_EQ(one.yield, 0.0); // the corner x+ y+ gives a = 4
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].text.find("b at the tolerance box's probe"), std::string::npos);
    EXPECT_NE(said[1].text.find("the limit a=0:3.5 is broken: a from 0 (x- y-) to 4 (x+ y+)"),
              std::string::npos)
        << said[1].text;

    plan.monte_carlo.samples = 4000;
    plan.monte_carlo.distribution = sample_distribution::normal;
    run_warnings quiet;
    const box_result a = summarize_box(plan, nominal, keys, evaluate, 1, quiet);
    const box_result b = summarize_box(plan, nominal, keys, evaluate, 7, quiet);
    ASSERT_EQ(a.keys.size(), 2u);
    for (std::size_t q = 0; q < 2; ++q) {
        const sample_spread& x = *a.keys[q].s.spread;
        const sample_spread& y = *b.keys[q].s.spread;
        EXPECT_EQ(x.mean, y.mean);
        EXPECT_EQ(x.sigma, y.sigma);
        EXPECT_EQ(x.lo, y.lo);
        EXPECT_EQ(x.hi, y.hi);
    }
    EXPECT_EQ(a.yield, b.yield);
    EXPECT_EQ(a.failed_samples, b.failed_samples);
    // a = x + 2y, normal with sigma 1/3 and 2 x 1/6: mean 2, sigma sqrt(2)/3.
    const sample_spread& s = *a.keys[0].s.spread;
    EXPECT_NEAR(s.mean, 2, 0.02);
    EXPECT_NEAR(s.sigma, std::sqrt(2.0) / 3, 0.02);
    EXPECT_NEAR(s.median, 2, 0.03);
    // y beyond 1.6 (3.6 sigma) fails a few samples, which count outside the limits.
    EXPECT_LT(a.failed_samples, 10u);
    EXPECT_LT(*a.yield, 1.0);
    EXPECT_GT(*a.yield, 0.99);
}

} // namespace
