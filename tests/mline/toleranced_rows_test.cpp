// The engine's sign-off without the command line (as the Python module calls it): each
// toleranced row's extremes are those of the corners' rows made one by one, and the
// probes' check finds no turn in a monotone key.
#include "engine/signoff/toleranced_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/point_rows.hpp"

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
