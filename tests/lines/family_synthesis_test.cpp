// Synthesis over the family's solvers, round trip on the exact (t = 0) striplines: what is
// solved, analysed again, gives the target to 1e-9.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "lines/family_synthesis.hpp"
#include "lines/stripline/coupled_stripline.hpp"
#include "lines/stripline/stripline.hpp"

using namespace lines;

namespace {

line_section stripline(double h, double h_above) {
    line_section s;
    s.type = line_type::stripline;
    s.er = 3.5;
    s.h_m = h;
    s.h_above_m = h_above;
    return s;
}

line_section pair(double h) {
    line_section s = stripline(h, h);
    s.type = line_type::coupled_stripline;
    return s;
}

const line_evaluator single = [](const line_section& s) {
    return make_stripline_solver(s, {})->at(1e9);
};
const line_evaluator coupled = [](const line_section& s) {
    return make_coupled_stripline_solver(s, {})->at(1e9);
};

// From 0.1 µm to 10 mm, in metres, for widths and gaps alike.
const dimension_bracket wide_bracket{1e-7, 1e-2};

} // namespace

TEST(FamilySynthesis, SingleStriplineWidthRoundTrips) {
    // One centred strip, then one nearer each ground plane.
    for (double h_above : {0.5e-3, 0.2e-3, 1.3e-3}) {
        for (double z0 : {15.0, 50.0, 90.0}) {
            const family_solution r = solve_single_z0(single, stripline(0.5e-3, h_above),
                                                      solved_dimension::w, wide_bracket, z0);
            // ASSERT leaves the test here, because the section of a failed solve is not worth
            // analysing.
            ASSERT_EQ(r.status, family_status::solved) << r.message;
            EXPECT_NEAR(single(r.section).modes[0].z0_ohm / z0, 1, 1e-9) << h_above << " " << z0;
        }
    }
}

TEST(FamilySynthesis, CoupledStriplineRoundTripsEveryTarget) {
    line_section with_gap = pair(0.3e-3);
    with_gap.s_m = 0.15e-3;
    const family_solution w =
        solve_differential(coupled, with_gap, solved_dimension::w, wide_bracket, 100);
    ASSERT_EQ(w.status, family_status::solved) << w.message;
    EXPECT_NEAR(2 * coupled(w.section).modes[1].z0_ohm / 100, 1, 1e-9);

    line_section with_width = pair(0.3e-3);
    with_width.w_m = 0.12e-3;
    const family_solution s =
        solve_differential(coupled, with_width, solved_dimension::s, wide_bracket, 85);
    ASSERT_EQ(s.status, family_status::solved) << s.message;
    EXPECT_NEAR(2 * coupled(s.section).modes[1].z0_ohm / 85, 1, 1e-9);

    const family_solution eo =
        solve_even_odd(coupled, pair(0.3e-3), wide_bracket, wide_bracket, 62, 41);
    ASSERT_EQ(eo.status, family_status::solved) << eo.message;
    const line_result r = coupled(eo.section);
    EXPECT_NEAR(r.modes[0].z0_ohm / 62, 1, 1e-9);
    EXPECT_NEAR(r.modes[1].z0_ohm / 41, 1, 1e-9);

    const family_solution c =
        solve_coupler(coupled, pair(0.3e-3), wide_bracket, wide_bracket, -20, 50);
    ASSERT_EQ(c.status, family_status::solved) << c.message;
    const line_result rc = coupled(c.section);
    const double ze = rc.modes[0].z0_ohm, zo = rc.modes[1].z0_ohm;
    EXPECT_NEAR(std::sqrt(ze * zo) / 50, 1, 1e-9);
    EXPECT_NEAR(20 * std::log10((ze - zo) / (ze + zo)), -20, 1e-8);
}

TEST(FamilySynthesis, UnreachableTargetsNameTheReachableRange) {
    const family_solution z =
        solve_single_z0(single, stripline(0.5e-3, 0.5e-3), solved_dimension::w, wide_bracket, 400);
    EXPECT_EQ(z.status, family_status::out_of_reach);
    EXPECT_GT(z.value_at_lo, z.value_at_hi); // the narrowest strip has the highest Z0
    EXPECT_LT(z.value_at_lo, 400);
    EXPECT_NE(z.message.find("Z0 400 ohm cannot be reached: the line reaches "), std::string::npos)
        << z.message;
    // Ze below Zo: no pair of strips has it.
    const family_solution eo =
        solve_even_odd(coupled, pair(0.3e-3), wide_bracket, wide_bracket, 40, 60);
    EXPECT_EQ(eo.status, family_status::out_of_reach);
    EXPECT_NE(eo.message.find("Ze/Zo 0.666667 cannot be reached"), std::string::npos) << eo.message;
    // 0 dB would need (Ze - Zo) / (Ze + Zo) = 1, hence Zo = 0.
    EXPECT_EQ(solve_coupler(coupled, pair(0.3e-3), wide_bracket, wide_bracket, 0, 50).status,
              family_status::out_of_reach);
}

// A model that gives no value over part of the bracket: the search never passes it, and a
// target beyond it is out of reach over the range where the model holds, whose end is found
// to the edge tolerance and named with the model's reason.
TEST(FamilySynthesis, WhereTheModelFailsTheSearchStops) {
    const line_evaluator broken = [](const line_section& s) {
        line_result r = single(s);
        if (s.w_m > 1e-4 && s.w_m < 1e-3) r.modes[0].z0_ohm = NAN;
        return r;
    };
    const family_solution r =
        solve_single_z0(broken, stripline(0.5e-3, 0.5e-3), solved_dimension::w, wide_bracket, 50);
    EXPECT_EQ(r.status, family_status::out_of_reach);
    EXPECT_EQ(r.section.w_m, 0);
    EXPECT_NEAR(r.reach_hi_m / 1e-4, 1, 1e-8);
    EXPECT_NEAR(r.reach_lo_m / wide_bracket.lo_m, 1, 1e-12);
    EXPECT_EQ(r.hi_reason, "the model gives no finite value");
    EXPECT_EQ(r.lo_reason, "");
    EXPECT_NE(r.message.find("Z0 50 ohm cannot be reached"), std::string::npos) << r.message;
    // A start where the model cannot hold the cross-section at all gives the model's error.
    const line_evaluator refusing = [](const line_section&) -> line_result {
        throw model_error("{w}: no such strip");
    };
    EXPECT_THROW(
        solve_single_z0(refusing, stripline(0.5e-3, 0.5e-3), solved_dimension::w, wide_bracket, 50),
        model_error);
}

// From a good start (the answer within a few per cent, its slope known) a search meets its
// target in a few evaluations; from none, in not many more.
TEST(FamilySynthesis, AGoodStartTakesFewEvaluations) {
    const line_section s = stripline(0.5e-3, 0.5e-3);
    const family_solution plain = solve_single_z0(single, s, solved_dimension::w, wide_bracket, 50);
    ASSERT_EQ(plain.status, family_status::solved) << plain.message;
    EXPECT_LE(plain.iterations, 12);
    const auto z0 = [](const line_result& r) { return r.modes[0].z0_ohm; };
    const double slope = log_slope(single, plain.section, solved_dimension::w, z0);
    EXPECT_LT(slope, 0);
    const family_solution near = solve_single_z0(single, s, solved_dimension::w, wide_bracket, 50,
                                                 {1.03 * plain.section.w_m, slope});
    ASSERT_EQ(near.status, family_status::solved) << near.message;
    EXPECT_LE(near.iterations, 5);
    EXPECT_NEAR(near.section.w_m / plain.section.w_m, 1, 1e-11);
    // The pair from the answer of a 5 % different target, with the Jacobian there.
    const family_solution eo0 =
        solve_even_odd(coupled, pair(0.3e-3), wide_bracket, wide_bracket, 62 * 1.05, 41);
    ASSERT_EQ(eo0.status, family_status::solved) << eo0.message;
    const family_solution eo = solve_even_odd(coupled, pair(0.3e-3), wide_bracket, wide_bracket, 62,
                                              41, pair_start_at(coupled, eo0.section));
    ASSERT_EQ(eo.status, family_status::solved) << eo.message;
    EXPECT_LE(eo.iterations, 8);
    const line_result r = coupled(eo.section);
    EXPECT_NEAR(r.modes[0].z0_ohm / 62, 1, 1e-9);
    EXPECT_NEAR(r.modes[1].z0_ohm / 41, 1, 1e-9);
}
