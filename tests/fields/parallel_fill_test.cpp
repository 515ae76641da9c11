// A solve fills its matrices on any number of threads with the same result, bit for bit:
// each entry is computed on its own and the halves are factorised each on one thread.
#include "fields/field_solution.hpp"

#include <gtest/gtest.h>

#include "fields/strip_fixture.hpp"

namespace {

using namespace fields;

// A named copper strip: the fill's tests solve losses too.
conductor copper_strip(double x_left, double w, double y, double t, bool signal = true) {
    return strip(x_left, w, y, t, signal,
                 signal ? "s" + std::to_string(static_cast<int>(x_left * 1e6)) : "ground", 1.7e-8);
}

// A coated pair over a plane, mirror-symmetric (solved as even and odd halves).
cross_section coated_pair() {
    cross_section cs;
    cs.layers = {{"core", 0.2e-3, {4.3, 0.02}}};
    cs.bottom_plane = plane{};
    cs.mask = coating{20e-6, 0, {3.5, 0.025}};
    cs.conductors = {copper_strip(-0.25e-3, 0.15e-3, 0.2e-3, 35e-6),
                     copper_strip(0.1e-3, 0.15e-3, 0.2e-3, 35e-6)};
    return cs;
}

// Three unequal strips between two planes (no symmetry) and, with no plane, a strip
// beside a ground on a substrate.
cross_section buried_three() {
    cross_section cs;
    cs.layers = {{"core", 0.3e-3, {4, 0.01}}};
    cs.bottom_plane = plane{};
    cs.top_plane = plane{};
    cs.conductors = {copper_strip(-0.5e-3, 0.1e-3, 0.1e-3, 20e-6),
                     copper_strip(-0.2e-3, 0.2e-3, 0.12e-3, 20e-6),
                     copper_strip(0.3e-3, 0.15e-3, 0.15e-3, 0)};
    return cs;
}

cross_section open_strip_and_ground() {
    cross_section cs;
    cs.layers = {{"substrate", 0.5e-3, {6, 0}}};
    cs.conductors = {copper_strip(-0.2e-3, 0.3e-3, 0.5e-3, 18e-6),
                     copper_strip(0.3e-3, 2e-3, 0.5e-3, 18e-6, false)};
    return cs;
}

} // namespace

TEST(ParallelFill, AnyThreadCountGivesTheSameBits) {
    for (const cross_section& cs : {coated_pair(), buried_three(), open_strip_and_ground()}) {
        solve_options one;
        one.threads = 1;
        const field_solution reference(cs, one);
        for (unsigned threads : {2u, 3u, 7u}) {
            SCOPED_TRACE(threads);
            solve_options many = one;
            many.threads = threads;
            const field_solution s(cs, many);
            EXPECT_EQ(s.unknowns(), reference.unknowns());
            EXPECT_EQ(s.error_estimate(), reference.error_estimate());
            const rlgc a = reference.at(1e9), b = s.at(1e9);
            for (const auto& [x, y] : {std::pair{&a.c_f_per_m, &b.c_f_per_m},
                                       {&a.l_h_per_m, &b.l_h_per_m},
                                       {&a.r_ohm_per_m, &b.r_ohm_per_m},
                                       {&a.g_s_per_m, &b.g_s_per_m}}) {
                ASSERT_EQ(x->rows(), y->rows());
                for (int i = 0; i < x->size(); ++i)
                    EXPECT_EQ(x->data()[i], y->data()[i]) << i;
            }
        }
    }
}
