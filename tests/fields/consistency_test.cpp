// Properties every solution must have, whatever the geometry: the structure of the
// capacitance matrix, invariance under mirroring, limits, and the bad cross-sections.
#include "fields/field_solution.hpp"
#include "fields/modes.hpp"

#include <gtest/gtest.h>

#include "fields/strip_fixture.hpp"

#include <cmath>

namespace {

using namespace fields;

// Three coated traces over a plane: a pair and a third trace, trapezoids of unequal widths.
cross_section three_traces() {
    cross_section cs;
    cs.layers = {{"core", 0.2e-3, {4.2, 0.015}}, {"prepreg", 0.1e-3, {3.8, 0.02}}};
    cs.bottom_plane = plane{};
    cs.mask = coating{25e-6, 15e-6, {3.5, 0.025}};
    cs.conductors = {strip(-0.4e-3, 0.2e-3, 0.3e-3, 35e-6, true, "a"),
                     strip(-0.1e-3, 0.15e-3, 0.3e-3, 35e-6, true, "b"),
                     strip(0.4e-3, 0.3e-3, 0.3e-3, 35e-6, true, "c")};
    cs.conductors[1].top_width_m = 0.12e-3;
    return cs;
}

TEST(Consistency, CapacitanceMatrixIsSymmetricWithPositiveDiagonalAndNegativeCoupling) {
    const field_solution s(three_traces());
    // The vacuum matrix has to show the same structure as the one with dielectrics, so both go
    // through the same checks.
    for (const Eigen::MatrixXd* m : {&s.c_f_per_m(), &s.c0_f_per_m()}) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_GT((*m)(i, i), 0);
            double row = 0;
            for (int j = 0; j < 3; ++j) {
                row += (*m)(i, j);
                if (i != j) {
                    EXPECT_LT((*m)(i, j), 0);
                    EXPECT_NEAR((*m)(i, j), (*m)(j, i), 1e-12 * (*m)(i, i));
                }
            }
            // Each conductor has a capacitance to the plane: diagonally dominant.
            EXPECT_GT(row, 0);
        }
    }
    // The dielectrics raise every capacitance; their loss is a positive conductance.
    EXPECT_GT(s.c_f_per_m()(0, 0), s.c0_f_per_m()(0, 0));
    // The conductance matrix has the signs of a capacitance matrix: positive on the diagonal,
    // negative between conductors.
    EXPECT_GT(s.at(1e9).g_s_per_m(1, 1), 0);
    EXPECT_LT(s.at(1e9).g_s_per_m(0, 1), 0);
}

TEST(Consistency, MirroringChangesNothing) {
    const cross_section cs = three_traces();
    cross_section m = cs;
    // The new left edge is the old right edge negated: trace a, from -0.4 to -0.2 mm, goes to 0.2
    // to 0.4 mm. Negating x_left_m alone would shift each trace by its own width.
    for (conductor& c : m.conductors)
        c.x_left_m = -(c.x_left_m + c.width_m);
    const field_solution a(cs), b(m);
    // Mirrored, the conductors keep their order: the matrices are equal, to well within the
    // accuracy (the meshes are mirrored only approximately).
    const double scale = a.c_f_per_m().diagonal().maxCoeff();
    // A hundredth of the solver's own error estimate, scaled by the largest diagonal entry to
    // become a capacitance.
    const double tol = 0.01 * a.error_estimate() * scale;
    EXPECT_LT((a.c_f_per_m() - b.c_f_per_m()).cwiseAbs().maxCoeff(), tol);
    EXPECT_LT((a.c0_f_per_m() - b.c0_f_per_m()).cwiseAbs().maxCoeff(), tol);
}

TEST(Consistency, SolvingTheSymmetricHalvesGivesTheWholeSolution) {
    // A coated pair between two grounds: symmetric about x = 0.
    cross_section cs;
    cs.layers = {{"sub", 0.15e-3, {4.0, 0.02}}};
    cs.bottom_plane = plane{};
    cs.mask = coating{20e-6, 10e-6, {3.3, 0.03}};
    cs.conductors = {strip(-0.6e-3, 0.2e-3, 0.15e-3, 30e-6, false, "g1"),
                     strip(-0.2e-3, 0.12e-3, 0.15e-3, 30e-6, true, "p"),
                     strip(0.08e-3, 0.12e-3, 0.15e-3, 30e-6, true, "n"),
                     strip(0.4e-3, 0.2e-3, 0.15e-3, 30e-6, false, "g2")};
    const field_solution half(cs), whole(cs, {1e-3, 3000, false});
    ASSERT_TRUE(half.finest().mesh.mirrored);
    ASSERT_FALSE(whole.finest().mesh.mirrored);
    const double scale = whole.c_f_per_m()(0, 0);
    const double tol = std::max(half.error_estimate(), whole.error_estimate()) * scale;
    EXPECT_LT((half.c_f_per_m() - whole.c_f_per_m()).cwiseAbs().maxCoeff(), tol);
    EXPECT_LT((half.at(1e9).g_s_per_m - whole.at(1e9).g_s_per_m).cwiseAbs().maxCoeff(),
              2 * tol * 2 * M_PI * 1e9 * 0.03);
    // The pair's own symmetry: C11 = C22 to rounding on the mirrored mesh.
    EXPECT_NEAR(half.c_f_per_m()(0, 0), half.c_f_per_m()(1, 1), 1e-12 * scale);
    // Below five skin depths the current inside the copper strips (on a lossless plane, so
    // that no mesh of charges enters R or L) is solved on the mirrored cells as two halves:
    // the same R and L as on the whole, and R11 = R22.
    // A cpw with no plane, whose grounds' common drop is its own mirror image, too.
    for (conductor& c : cs.conductors)
        c.rho_ohm_m = 1.72e-8;
    cross_section cpw = cs;
    cpw.bottom_plane.reset();
    cpw.mask.reset();
    cpw.conductors = {strip(-0.5e-3, 0.3e-3, 0.15e-3, 30e-6, false, "g1", 1.72e-8),
                      strip(-0.1e-3, 0.2e-3, 0.15e-3, 30e-6, true, "s", 1.72e-8),
                      strip(0.2e-3, 0.3e-3, 0.15e-3, 30e-6, false, "g2", 1.72e-8)};
    for (const cross_section& x : {cs, cpw}) {
        const field_solution cells_half(x), cells_whole(x, {1e-3, 3000, false});
        for (double f : {1e6, 3e7}) {
            const rlgc a = cells_half.at(f), b = cells_whole.at(f);
            EXPECT_LT((a.r_ohm_per_m - b.r_ohm_per_m).norm(), 1e-10 * b.r_ohm_per_m.norm()) << f;
            EXPECT_LT((a.l_h_per_m - b.l_h_per_m).norm(), 1e-12 * b.l_h_per_m.norm()) << f;
            const int last = static_cast<int>(a.r_ohm_per_m.rows()) - 1;
            EXPECT_NEAR(a.r_ohm_per_m(0, 0), a.r_ohm_per_m(last, last), 1e-12 * a.r_ohm_per_m(0, 0))
                << f;
        }
    }
}

TEST(Consistency, DistantConductorsActAsSingleLines) {
    cross_section one;
    one.layers = {{"sub", 0.5e-3, {4.0, 0.02}}};
    one.bottom_plane = plane{};
    one.conductors = {strip(-0.5e-3, 1e-3, 0.5e-3, 35e-6, true, "a")};
    cross_section two = one;
    two.conductors.push_back(strip(200e-3, 1e-3, 0.5e-3, 35e-6, true, "b"));
    const field_solution s1(one), s2(two);
    EXPECT_NEAR(s2.c_f_per_m()(0, 0) / s1.c_f_per_m()(0, 0), 1, 2e-3);
    EXPECT_NEAR(s2.l_external_h_per_m()(1, 1) / s1.l_external_h_per_m()(0, 0), 1, 2e-3);
    EXPECT_LT(-s2.c_f_per_m()(0, 1), 1e-4 * s1.c_f_per_m()(0, 0));
}

// With er = 1 everywhere C equals C0, and every mode travels at the speed of light. The loss
// tangents stay nonzero, so the test also shows that loss does not leak into the static
// capacitance.
TEST(Consistency, VacuumDielectricsGiveUnitPermittivity) {
    cross_section cs = three_traces();
    for (layer& l : cs.layers)
        l.material = {1, 0.02};
    // The mask has to become vacuum as well; left at 3.5 it would lift the permittivities above 1.
    cs.mask->material = {1, 0.01};
    const field_solution s(cs);
    // The external inductance is used because the field inside the conductors would add to L and
    // push eeff above 1.
    const eigenmodes m = eigenmodes_of(s.l_external_h_per_m(), s.c_f_per_m());
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(m.eeff(k), 1, 1e-9);
}

// Equality is exact, not within a tolerance: the frequency must not enter the capacitance at all,
// f = 0 included.
TEST(Consistency, StaticCapacitanceDoesNotChangeWithFrequency) {
    const field_solution s(three_traces());
    for (double f : {0.0, 1e6, 1e9, 1e11})
        EXPECT_EQ(s.at(f).c_f_per_m, s.c_f_per_m()) << f;
}

// A homogeneous dielectric: C = er C0 and G = omega tand C exactly.
TEST(Consistency, HomogeneousDielectricScalesTheVacuumSolution) {
    cross_section cs;
    cs.layers = {{"d", 1e-3, {3.3, 0.004}}};
    cs.bottom_plane = plane{};
    cs.top_plane = plane{};
    cs.conductors = {strip(-0.2e-3, 0.4e-3, 0.45e-3, 0.1e-3, true, "s")};
    const field_solution s(cs);
    EXPECT_NEAR(s.c_f_per_m()(0, 0) / s.c0_f_per_m()(0, 0), 3.3, 1e-9);
    const double f = 2e9;
    EXPECT_NEAR(s.at(f).g_s_per_m(0, 0) / (2 * M_PI * f * 0.004 * s.c_f_per_m()(0, 0)), 1, 1e-9);
}

// The loss tangent's conductance against the capacitance's change with er, by a difference
// quotient of two solves: G = omega er tand dC/der to first order.
TEST(Consistency, DielectricLossIsThePermittivityDerivative) {
    auto c_with = [](double er) {
        cross_section cs;
        cs.layers = {{"sub", 0.5e-3, {er, 0.02}}};
        cs.bottom_plane = plane{};
        cs.mask = coating{20e-6, 0, {3.0, 0}};
        cs.conductors = {strip(-0.5e-3, 1e-3, 0.5e-3, 35e-6, true, "a")};
        return cs;
    };
    const double er = 4.0, d = 1e-4;
    const double dc = (field_solution(c_with(er + d), {1e-5, 6000}).c_f_per_m()(0, 0) -
                       field_solution(c_with(er - d), {1e-5, 6000}).c_f_per_m()(0, 0)) /
                      (2 * d);
    const field_solution s(c_with(er), {1e-5, 6000});
    const double f = 1e9;
    EXPECT_NEAR(s.at(f).g_s_per_m(0, 0) / (2 * M_PI * f * er * 0.02 * dc), 1, 1e-3);
}

// The loss tangents' values change no mesh: a solution taken again for other loss tangents
// and metal is the solve of that cross-section, bit for bit, and the loss of each medium adds
// (G is linear in the loss tangents). Where a medium turns lossless, or two media turn
// alike (which removes the interface between them), the meshes change: a solve of its own.
TEST(Consistency, OtherLossTangentsTakeTheSameSolve) {
    const cross_section base = three_traces();
    const field_solution solved(base);
    auto with = [&](double core, double prepreg, double mask, double rho) {
        cross_section cs = base;
        cs.layers[0].material.tand = core;
        cs.layers[1].material.tand = prepreg;
        cs.mask->material.tand = mask;
        for (conductor& c : cs.conductors)
            c.rho_ohm_m = rho;
        return cs;
    };
    const double f = 3e9;
    const cross_section other = with(0.004, 0.03, 0.01, 1.7e-8);
    const std::optional<field_solution> again = solved.with_losses(other);
    ASSERT_TRUE(again);
    const rlgc a = again->at(f), b = field_solution(other).at(f);
    EXPECT_EQ(a.g_s_per_m, b.g_s_per_m);
    EXPECT_EQ(a.r_ohm_per_m, b.r_ohm_per_m);
    EXPECT_EQ(a.l_h_per_m, b.l_h_per_m);
    EXPECT_EQ(a.c_f_per_m, b.c_f_per_m);
    const Eigen::MatrixXd sum = solved.with_losses(with(0.004, 0.03, 1e-9, 0))->at(f).g_s_per_m +
                                solved.with_losses(with(1e-9, 1e-9, 0.01, 0))->at(f).g_s_per_m;
    EXPECT_LT((sum - a.g_s_per_m).norm(), 1e-6 * a.g_s_per_m.norm());
    EXPECT_FALSE(solved.with_losses(with(0.004, 0, 0.01, 0)));
    cross_section same_er = base;
    same_er.layers[1].material.er = same_er.layers[0].material.er;
    const field_solution unlike(same_er);
    same_er.layers[1].material.tand = same_er.layers[0].material.tand;
    EXPECT_FALSE(unlike.with_losses(same_er));
}

TEST(Consistency, BadCrossSectionsNameThePartAtFault) {
    struct bad {
        const char* what;
        std::function<void(cross_section&)> spoil;
    };
    // Each entry introduces one fault into the valid three-trace section. In the first, b starts
    // at -0.25 mm, inside a, which ends at -0.2 mm; in the mask case, a is sunk to 0.29 mm, below
    // the surface at 0.3 mm.
    const std::vector<bad> cases{
        {"conductor \"b\" overlaps or touches conductor \"a\"",
         [](cross_section& c) { c.conductors[1].x_left_m = -0.25e-3; }},
        {"layer \"core\": the thickness must be > 0",
         [](cross_section& c) { c.layers[0].thickness_m = 0; }},
        {"layer \"prepreg\": the thickness must be > 0",
         [](cross_section& c) { c.layers[1].thickness_m = -1e-3; }},
        {"conductor \"a\" lies below the bottom plane",
         [](cross_section& c) { c.conductors[0].y_bottom_m = -1e-6; }},
        {"conductor \"c\": the width must be > 0",
         [](cross_section& c) { c.conductors[2].width_m = 0; }},
        {"the cross-section has no signal conductor",
         [](cross_section& c) {
             // All three flags must be cleared, since one remaining signal would make the section
             // valid in this respect.
             for (conductor& k : c.conductors)
                 k.signal = false;
         }},
        {"the conductors have no reference: add a plane or a ground conductor",
         [](cross_section& c) { c.bottom_plane.reset(); }},
        {"conductor \"a\" cuts the solder mask",
         [](cross_section& c) { c.conductors[0].y_bottom_m = 0.29e-3; }},
        {"solder mask: it needs an open top, without a top plane",
         [](cross_section& c) { c.top_plane = plane{}; }},
        {"conductor \"b\": the top width must be > 0",
         [](cross_section& c) { c.conductors[1].top_width_m = -1; }},
    };
    // A fresh section for each case keeps the faults from adding up, so the message can only
    // concern the one just made.
    for (const bad& b : cases) {
        cross_section cs = three_traces();
        b.spoil(cs);
        try {
            validate(cs);
            ADD_FAILURE() << "accepted: " << b.what;
        } catch (const cross_section_error& e) {
            // The full text is compared, so renaming a part or rewording a message in the
            // validation breaks this test. An exception of another type is not caught here and
            // fails the test too.
            EXPECT_EQ(std::string(e.what()), b.what);
        }
    }
}

// An accuracy of 1e-7 is out of reach with the small limit of 2000, so the constructor itself must
// throw.
TEST(Consistency, AnUnreachedAccuracySaysWhatWasReached) {
    try {
        field_solution s(three_traces(), {1e-7, 2000});
        ADD_FAILURE() << "no error";
    } catch (const accuracy_not_reached& e) {
        // The reported accuracy must miss the request yet still be a usable figure, better than 1
        // %. Only a fragment of the message is matched, which leaves its numbers free to change.
        EXPECT_GT(e.achieved(), 1e-7);
        EXPECT_LT(e.achieved(), 1e-2);
        EXPECT_NE(std::string(e.what()).find("unknowns, its limit"), std::string::npos);
    }
}

} // namespace
