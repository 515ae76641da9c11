// The striplines against what is exact or computed independently here: Cohn's elliptic
// integrals by the arithmetic-geometric mean in long double (the library uses Carlson's
// duplication), the offset mapping against a direct numerical integration of its
// Schwarz-Christoffel map in 30-digit arithmetic, and the limiting cases.
#include "support/line_kinds.hpp"
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "lines/constants.hpp"
#include "lines/stripline/broadside_stripline.hpp"
#include "lines/stripline/coupled_stripline.hpp"
#include "lines/stripline/coupled_stripline_static.hpp"
#include "lines/stripline/stripline.hpp"
#include "lines/stripline/stripline_static.hpp"

using namespace lines;

namespace {

// K(k) = π / (2 AGM(1, k')).
long double agm_k(long double kp) {
    long double a = 1, b = kp;
    for (int i = 0; i < 60 && std::fabs(a - b) > 1e-19L * a; ++i) {
        const long double m = (a + b) / 2;
        b = std::sqrt(a * b);
        a = m;
    }
    return std::acos(-1.0L) / (2 * a);
}

// 30π/√εr · K(k')/K(k) = η0/(4√εr) · K(k')/K(k).
double cohn_z0(long double k, long double kp, double er) {
    const long double ratio = agm_k(k) / agm_k(kp); // K(k')/K(k)
    return static_cast<double>(eta0_ohm / (4 * std::sqrt(static_cast<long double>(er))) * ratio);
}

line_section stripline_section(double w, double h, double h_above, double t = 0, double er = 1) {
    line_section s;
    s.type = line_type::stripline;
    s.er = er;
    s.w_m = w;
    s.h_m = h;
    s.h_above_m = h_above;
    s.t_m = t;
    return s;
}

line_section coupled_section(double w, double s_gap, double h, double t = 0, double er = 1) {
    line_section s = stripline_section(w, h, h, t, er);
    s.type = line_type::coupled_stripline;
    s.s_m = s_gap;
    return s;
}

double z0_of(const line_section& s) {
    return make_stripline_solver(s, {})->at(1e9).modes[0].z0_ohm;
}

} // namespace

TEST(Stripline, CohnThinStripMatchesEllipticIntegralsComputedHere) {
    for (double er : {1.0, 4.4}) {
        for (double w_over_b : {1e-3, 0.01, 0.1, 0.5, 1.0, 2.0, 5.0, 20.0}) {
            const double b = 1.6e-3;
            const double z = z0_of(stripline_section(w_over_b * b, b / 2, b / 2, 0, er));
            const long double x = std::acos(-1.0L) * w_over_b / 2;
            const double expected = cohn_z0(std::tanh(x), 1 / std::cosh(x), er);
            EXPECT_NEAR(z / expected, 1, 1e-12) << "w/b " << w_over_b << " er " << er;
        }
    }
}

TEST(Stripline, CoupledThinStripsMatchEllipticIntegralsComputedHere) {
    const double b = 1e-3;
    for (double w : {0.05e-3, 0.3e-3, 1e-3, 3e-3}) {
        for (double s : {0.01e-3, 0.2e-3, 1e-3}) {
            const line_result r =
                make_coupled_stripline_solver(coupled_section(w, s, b / 2), {})->at(1e9);
            const long double t1 = std::tanh(std::acos(-1.0L) * w / (2 * b));
            const long double t2 = std::tanh(std::acos(-1.0L) * (w + s) / (2 * b));
            const long double ke = t1 * t2, ko = t1 / t2;
            EXPECT_NEAR(r.modes[0].z0_ohm / cohn_z0(ke, std::sqrt((1 - ke) * (1 + ke)), 1), 1,
                        1e-11)
                << w << " " << s;
            EXPECT_NEAR(r.modes[1].z0_ohm / cohn_z0(ko, std::sqrt((1 - ko) * (1 + ko)), 1), 1,
                        1e-11)
                << w << " " << s;
        }
    }
}

// The mapping of the offset strip, evaluated by direct numerical integration of its
// Schwarz-Christoffel map (the side integrals of dz/du in 30-digit arithmetic), and by the
// closed-form integrals in 150-digit arithmetic (for the strips near a plane): C/(ε0 εr).
TEST(Stripline, OffsetMappingMatchesIndependentHighPrecisionValues) {
    struct reference {
        double w, h1, h2, c;
    };
    const reference refs[] = {
        {1, 0.45, 0.55, 5.80972772241209401213},  {1, 0.4, 0.6, 5.95083181214097743691},
        {1, 0.3, 0.7, 6.61118984249705606344},    {1, 0.2, 0.8, 8.23538748967949952476},
        {3, 0.3, 0.7, 16.137562977244582532},     {0.01, 0.3, 0.7, 1.1792802122822274348},
        {1, 0.1, 0.9, 13.398828307714064607},     {5, 0.1, 0.9, 57.85504719574805194},
        {0.1, 0.05, 0.95, 4.2433057626672195926}, {1, 0.05, 0.95, 23.695957154293882557},
        {0.3, 0.01, 0.99, 33.625977245523478373}, {1, 0.01, 0.99, 104.58650722954534531},
    };
    for (const reference& r : refs) {
        EXPECT_NEAR(offset_thin_capacitance(r.w, r.h1, r.h2) / r.c, 1, 1e-13)
            << r.w << " " << r.h1 << " " << r.h2;
        EXPECT_NEAR(offset_thin_capacitance(r.w, r.h2, r.h1) / r.c, 1, 1e-13) << "mirrored";
    }
}

TEST(Stripline, OffsetMappingReachesItsLimits) {
    // Centred: Cohn's result, through the offset mapping's general path.
    for (double w : {1e-3, 0.1, 1.0, 5.0})
        EXPECT_NEAR(offset_thin_capacitance(w, 0.5, 0.5) / cohn_centred_capacitance(w, 1), 1,
                    1e-13);
    // Wide: the two edges independent (exp(−π w/h) below 1e-12 at w = 9 h).
    for (double h1 : {0.05, 0.2, 0.4}) {
        const double h2 = 1 - h1, w = 9 * h2;
        EXPECT_NEAR(offset_thin_capacitance(w, h1, h2) /
                        (w / h1 + w / h2 + 2 * offset_edge_capacitance(h1, h2)),
                    1, 1e-11);
    }
    // Narrow: a round wire of the strip's equivalent radius w/4 at height h1 between the
    // planes, C/ε = 2π / ln((8b/(πw)) sin(π h1/b)), to order (w/b)².
    for (double h1 : {0.1, 0.3, 0.5}) {
        const double w = 1e-5;
        const double wire = 2 * pi / std::log(8 / (pi * w) * std::sin(pi * h1));
        EXPECT_NEAR(offset_thin_capacitance(w, h1, 1 - h1) / wire, 1, 1e-8) << h1;
    }
    // A nearly centred strip joins the centred one continuously.
    EXPECT_NEAR(z0_of(stripline_section(1e-3, 0.5e-3, 0.5e-3 * (1 + 1e-9), 20e-6)) /
                    z0_of(stripline_section(1e-3, 0.5e-3, 0.5e-3, 20e-6)),
                1, 1e-8);
}

// Wheeler's effective width against the exact wide thick strip (Cohn's fringing capacitance
// of a semi-infinite thick plate): C/ε = 4w/(b − t) + 4 C'f/ε; the two agree to order (t/b)².
TEST(Stripline, ThickWideStripMatchesTheExactFringingCapacitance) {
    for (double x : {0.01, 0.05, 0.1}) {
        const double b = 1, t = x * b, h = (b - t) / 2, w = 20 * b;
        const double exact = 4 * w / (b - t) + 4 * thick_edge_fringing(x) / pi;
        EXPECT_NEAR(stripline_capacitance(w, t, h, h) / exact, 1, 2e-4) << x;
    }
}

TEST(Stripline, AirIsUnitPermittivityAndLosslessMaterialHasNoLoss) {
    const line_section s = stripline_section(1e-3, 0.4e-3, 0.7e-3, 35e-6);
    const line_result r = make_stripline_solver(s, {})->at(5e9);
    EXPECT_EQ(r.modes[0].eeff, 1);
    EXPECT_EQ(r.modes[0].alpha_c_np_per_m, 0);
    EXPECT_EQ(r.modes[0].alpha_d_np_per_m, 0);
    EXPECT_EQ(r.rlgc.r_ohm_per_m.m11, 0);
    EXPECT_EQ(r.rlgc.g_s_per_m.m11, 0);
    line_section c = coupled_section(0.3e-3, 0.2e-3, 0.5e-3, 35e-6);
    const line_result rc = make_coupled_stripline_solver(c, {})->at(5e9);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(rc.modes[m].eeff, 1);
        EXPECT_EQ(rc.modes[m].alpha_c_np_per_m + rc.modes[m].alpha_d_np_per_m, 0);
    }
}

TEST(Stripline, LossesFollowTheMaterialAndFrequency) {
    line_section s = stripline_section(0.5e-3, 0.5e-3, 0.5e-3, 35e-6, 4.0);
    s.rho_ohm_m = 1.72e-8;
    s.tand = 0.02;
    const auto solver = make_stripline_solver(s, {});
    const mode_values a = solver->at(1e9).modes[0], b = solver->at(4e9).modes[0];
    EXPECT_NEAR(b.alpha_c_np_per_m / a.alpha_c_np_per_m, 2, 1e-12); // Rs ∝ √f, smooth copper
    EXPECT_NEAR(a.alpha_d_np_per_m, pi * 2 * 0.02 * 1e9 / speed_of_light_m_per_s, 1e-15);
    // A wide strip: R' tends to the parallel-plate value Rs/w (half the current on each face
    // of the strip, half in each plane) plus its edges.
    line_section wide = stripline_section(40e-3, 0.5e-3, 0.5e-3, 35e-6);
    wide.rho_ohm_m = 1.72e-8;
    const line_result rw = make_stripline_solver(wide, {})->at(1e9);
    const double rs = std::sqrt(pi * 1e9 * mu0_h_per_m * 1.72e-8);
    EXPECT_NEAR(rw.rlgc.r_ohm_per_m.m11 / (rs / 40e-3), 1, 0.05);
    EXPECT_GT(rw.rlgc.r_ohm_per_m.m11, rs / 40e-3);
}

TEST(CoupledStripline, WideGapGivesTheSingleLineInBothModes) {
    for (double t : {0.0, 17e-6, 35e-6}) {
        line_section c = coupled_section(0.4e-3, 20e-3, 0.5e-3, t, 3.0);
        c.rho_ohm_m = 1.72e-8;
        const line_result r = make_coupled_stripline_solver(c, {})->at(2e9);
        line_section single = stripline_section(0.4e-3, 0.5e-3, 0.5e-3, t, 3.0);
        single.rho_ohm_m = 1.72e-8;
        const mode_values one = make_stripline_solver(single, {})->at(2e9).modes[0];
        for (int m = 0; m < 2; ++m) {
            EXPECT_NEAR(r.modes[m].z0_ohm / one.z0_ohm, 1, 1e-12) << t;
            if (t > 0) {
                EXPECT_NEAR(r.modes[m].alpha_c_np_per_m / one.alpha_c_np_per_m, 1, 1e-6) << t;
            }
        }
    }
}

TEST(CoupledStripline, ModesAndMatricesAreConsistent) {
    line_section c = coupled_section(0.3e-3, 0.15e-3, 0.4e-3, 20e-6, 3.5);
    c.rho_ohm_m = 1.72e-8;
    c.tand = 0.01;
    const line_result r = make_coupled_stripline_solver(c, {})->at(3e9);
    const mode_values &e = r.modes[0], &o = r.modes[1];
    ASSERT_EQ(r.mode_count, 2);
    line_section single = stripline_section(0.3e-3, 0.4e-3, 0.4e-3, 20e-6, 3.5);
    EXPECT_GT(e.z0_ohm, z0_of(single));
    EXPECT_LT(o.z0_ohm, z0_of(single));
    // A homogeneous TEM pair has L C = μ0 ε0 εr times the unit matrix.
    const rlgc_matrices& m = r.rlgc;
    const double lc = 3.5 / (speed_of_light_m_per_s * speed_of_light_m_per_s);
    const double d11 = m.l_h_per_m.m11 * m.c_f_per_m.m11 + m.l_h_per_m.m12 * m.c_f_per_m.m12;
    const double d12 = m.l_h_per_m.m11 * m.c_f_per_m.m12 + m.l_h_per_m.m12 * m.c_f_per_m.m22;
    EXPECT_NEAR(d11 / lc, 1, 1e-12);
    EXPECT_NEAR(d12 / lc, 0, 1e-12);
    EXPECT_LT(m.c_f_per_m.m12, 0); // Maxwell capacitance matrix
    EXPECT_GT(m.l_h_per_m.m12, 0);
    EXPECT_EQ(m.l_h_per_m.m11, m.l_h_per_m.m22);
    // The modes back from the matrices.
    EXPECT_NEAR(
        std::sqrt((m.l_h_per_m.m11 + m.l_h_per_m.m12) / (m.c_f_per_m.m11 + m.c_f_per_m.m12)) /
            e.z0_ohm,
        1, 1e-12);
    EXPECT_NEAR(
        std::sqrt((m.l_h_per_m.m11 - m.l_h_per_m.m12) / (m.c_f_per_m.m11 - m.c_f_per_m.m12)) /
            o.z0_ohm,
        1, 1e-12);
    EXPECT_NEAR((m.r_ohm_per_m.m11 - m.r_ohm_per_m.m12) / (2 * o.z0_ohm * o.alpha_c_np_per_m), 1,
                1e-12);
    EXPECT_NEAR((m.g_s_per_m.m11 + m.g_s_per_m.m12) * e.z0_ohm / (2 * e.alpha_d_np_per_m), 1,
                1e-12);
    EXPECT_GT(o.alpha_c_np_per_m, e.alpha_c_np_per_m); // the odd mode crowds into the gap
}

TEST(Striplines, CrossSectionsTheModelsCannotHoldNameTheOption) {
    struct bad {
        line_section section;
        const char* option;
    };
    line_section thick = stripline_section(1e-3, 0.2e-3, 0.5e-3, 0.3e-3);
    line_section thick_above = stripline_section(1e-3, 0.5e-3, 0.2e-3, 0.3e-3);
    line_section no_above = stripline_section(1e-3, 0.5e-3, 0);
    line_section no_width = stripline_section(0, 0.5e-3, 0.5e-3);
    line_section offset_pair = coupled_section(1e-3, 0.2e-3, 0.5e-3);
    offset_pair.h_above_m = 0.6e-3;
    line_section no_gap = coupled_section(1e-3, 0, 0.5e-3);
    line_section gap_below_t = coupled_section(1e-3, 30e-6, 0.5e-3, 35e-6);
    line_section hugging = stripline_section(2e-3, 1e-6, 0.5e-3);
    const bad cases[] = {{thick, "{t}"},       {thick_above, "{h-above}"}, {no_above, "{h-above}"},
                         {no_width, "{w}"},    {offset_pair, "{h-above}"}, {no_gap, "{s}"},
                         {gap_below_t, "{s}"}, {hugging, "{h-above}"}};
    for (const bad& c : cases) {
        try {
            if (test_lines::is_coupled(c.section.type))
                make_coupled_stripline_solver(c.section, {});
            else
                make_stripline_solver(c.section, {})->at(1e9);
            ADD_FAILURE() << "no error for " << c.option;
        } catch (const model_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.option), std::string::npos) << e.what();
        }
    }
}

TEST(Striplines, RangeNotesNameModelAndRange) {
    line_section c = coupled_section(0.3e-3, 0.1e-3, 0.1e-3, 35e-6);
    c.rho_ohm_m = 1.72e-8;
    const auto notes = make_coupled_stripline_solver(c, {})->out_of_range(1e6);
    ASSERT_EQ(notes.size(), 2u); // t/b > 0.07, and 35 µm is under 3 skin depths at 1 MHz
    EXPECT_EQ(notes[0].range, "t/b <= 0.07, w >= b/4");
    EXPECT_EQ(notes[1].range, "t >= 3 skin depths");
    EXPECT_TRUE(make_stripline_solver(stripline_section(1e-3, 0.5e-3, 0.5e-3), {})
                    ->out_of_range(1e9)
                    .empty());
}

// Cohn's broadside mapping over every layer gap the closed form takes, from a film (the odd
// mode's parallel plates 2w/s alone) to twice the width: finite, the odd mode's impedance
// rising and the even mode's falling as the strips part, and the odd mode of a thin film
// the parallel plates to the relative order of s/w (the fringing is of order s ln(w/s)).
TEST(Broadside, CohnsMappingHoldsEveryLayerGap) {
    const double w = 0.15e-3, h = 0.2e-3;
    double last_even = HUGE_VAL, last_odd = 0;
    for (double s = 1e-10; s <= 2 * w; s *= 1.7) {
        const mode_capacitances c = cohn_broadside_capacitances(w, s, 2 * h + s);
        ASSERT_TRUE(std::isfinite(c.even) && std::isfinite(c.odd)) << s;
        EXPECT_LT(1 / c.odd, 1 / c.even) << s;
        EXPECT_GT(1 / c.odd, last_odd) << s;
        EXPECT_LT(1 / c.even, last_even) << s;
        last_odd = 1 / c.odd;
        last_even = 1 / c.even;
        if (s < 1e-8) {
            EXPECT_NEAR(c.odd * s / (2 * w), 1, 20 * s / w) << s;
        }
    }
}
