/*
 * Tests a bracketing root finder on its own, then a solver that turns a target impedance into a
 * strip width. Solved widths go back through the forward model impedance_at_ohm, so the solver is
 * judged by the impedance its width gives and not by a stored table. The reachable range it
 * reports supplies further targets, one below the range and one at its upper end. A last sweep
 * checks that impedance falls with width, which leaves at most one width for a target.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "lines/microstrip/synthesis.hpp"
#include "numerics/brent_root.hpp"

using namespace lines;

TEST(BrentRoot, FindsRootsOfAwkwardFunctionsToTolerance) {
    struct root_case {
        double (*f)(double);
        double a, b, root;
    };
    // The last function has no zero at all, only a jump from -1 to 1 at 0.3, so the place where
    // the sign changes counts as the root.
    const root_case cases[] = {
        {[](double x) { return x * x * x - 2; }, 0, 3, std::cbrt(2.0)},
        {[](double x) { return std::cos(x) - x; }, 0, 1, 0.7390851332151607},
        // flat near the root: bisection has to take over
        {[](double x) { return std::pow(x - 1, 9); }, 0, 3, 1},
        {[](double x) { return x < 0.3 ? -1.0 : 1.0; }, 0, 1, 0.3},
    };
    for (const root_case& c : cases) {
        int n = 0;
        const std::optional<double> x =
            numerics::brent_root(c.f, c.a, c.b, c.f(c.a), c.f(c.b), 1e-12, n);
        ASSERT_TRUE(x) << c.root;
        EXPECT_NEAR(*x, c.root, 1e-6) << c.root;
        EXPECT_LT(n, 200);
    }
    int n = 0;
    EXPECT_NEAR(
        *numerics::brent_root([](double x) { return x - 0.25; }, 0, 1, -0.25, 0.75, 1e-14, n), 0.25,
        1e-14);
}

// A bracket that has not shrunk to the tolerance within the allowed calls, or a function
// that turns into NaN, gives no root rather than the last iterate.
TEST(BrentRoot, SaysSoWhenItDoesNotConverge) {
    int n = 0;
    auto flat = [](double x) { return std::pow(x - 1, 9); };
    // The last argument caps the calls at 5, far too few to narrow a bracket of width 3 to 1e-15.
    EXPECT_FALSE(numerics::brent_root(flat, 0, 3, flat(0), flat(3), 1e-15, n, 5));
    EXPECT_EQ(n, 5);
    // The sign change at 0.75 lies where the function is already NaN. The end values are therefore
    // given by hand, 0.25 at x = 1, since calling the function there would give NaN.
    auto broken = [](double x) { return x > 0.6 ? std::nan("") : x - 0.75; };
    EXPECT_FALSE(numerics::brent_root(broken, 0, 1, -0.75, 0.25, 1e-12, n));
    EXPECT_FALSE(numerics::brent_root(broken, 0, 1, std::nan(""), 0.25, 1e-12, n));
}

// Over a grid of substrates, thicknesses, frequencies and targets the solved width gives
// back the target impedance to 1e-9 relative. The largest difference is printed for the
// record.
TEST(Synthesis, RoundTripOverAGridMeetsTheTarget) {
    double worst = 0;
    int solved = 0;
    for (auto d : {dispersion_model::kirschning_jansen, dispersion_model::hammerstad_jensen,
                   dispersion_model::none}) {
        for (double er : {1.0, 2.2, 4.4, 9.8, 20.0}) {
            for (double h : {0.1e-3, 0.787e-3, 1.6e-3}) {
                for (double t : {0.0, 17e-6, 35e-6}) {
                    for (double f : {0.0, 1e9, 10e9}) {
                        // Completing the grid takes 3·5·3·3·3·6 = 2430 solves; a failed status
                        // assertion ends the test at once.
                        for (double z0 : {10.0, 25.0, 50.0, 75.0, 100.0, 150.0}) {
                            const synthesis_request r{er, h, t, f, d, z0};
                            const auto s = synthesize_width_m(r);
                            ASSERT_EQ(s.status, synthesis_status::solved)
                                << er << " " << h << " " << t << " " << f << " " << z0;
                            const double again = impedance_at_ohm({er, h, s.w_m, t}, d, f);
                            // Exact equality: the reported impedance must be the forward model's
                            // own value at the returned width, not an echo of the target.
                            EXPECT_EQ(again, s.z0_ohm);
                            const double rel = std::fabs(again - z0) / z0;
                            EXPECT_LT(rel, 1e-9)
                                << er << " " << h << " " << t << " " << f << " " << z0;
                            worst = std::max(worst, rel);
                            ++solved;
                        }
                    }
                }
            }
        }
    }
    RecordProperty("largest_relative_difference", std::to_string(worst));
    std::printf("synthesis round trip: %d solves, largest relative difference %.3g\n", solved,
                worst);
}

TEST(Synthesis, TargetOutsideTheBracketIsRefusedWithTheReachableRange) {
    const synthesis_request r{4.4, 1.6e-3, 0, 0, dispersion_model::kirschning_jansen, 1000};
    EXPECT_EQ(synthesize_width_m(r).status, synthesis_status::out_of_reach);
    const reachable_range range = synthesis_reachable_range(r);
    EXPECT_LT(range.z0_min_ohm, 1);
    EXPECT_GT(range.z0_max_ohm, 200);
    EXPECT_LT(range.z0_max_ohm, 1000);
    synthesis_request low = r;
    low.z0_target_ohm = range.z0_min_ohm / 2;
    EXPECT_EQ(synthesize_width_m(low).status, synthesis_status::out_of_reach);
    // The ends themselves are reachable.
    synthesis_request end = r;
    end.z0_target_ohm = range.z0_max_ohm;
    ASSERT_EQ(synthesize_width_m(end).status, synthesis_status::solved);
    // The highest impedance belongs to the narrowest strip, w/h = 1e-4, here 1e-4 · 1.6 mm = 0.16
    // µm.
    EXPECT_NEAR(synthesize_width_m(end).w_m, 1e-4 * 1.6e-3, 1e-18);
}

TEST(Synthesis, ImpedanceFallsStrictlyWithWidth) {
    for (auto d : {dispersion_model::kirschning_jansen, dispersion_model::hammerstad_jensen}) {
        double previous = INFINITY;
        // Equal steps in ln(w/h) make each strip about 5% wider than the last, over eight decades.
        for (double lnu = std::log(1e-4); lnu <= std::log(1e4); lnu += 0.05) {
            const double z =
                impedance_at_ohm({9.8, 0.635e-3, std::exp(lnu) * 0.635e-3, 10e-6}, d, 20e9);
            EXPECT_LT(z, previous) << lnu;
            previous = z;
        }
    }
}
