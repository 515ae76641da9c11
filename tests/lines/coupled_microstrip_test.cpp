#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "lines/constants.hpp"
#include "lines/coupled_microstrip.hpp"
#include "lines/incremental_inductance.hpp"
#include "lines/microstrip_solver.hpp"

using namespace lines;

namespace {

line_spec pair(double er, double h, double w, double s, double t = 0) {
    line_spec p;
    p.type = line_type::coupled_microstrip;
    p.er = er;
    p.h_m = h;
    p.w_m = w;
    p.s_m = s;
    p.t_m = t;
    return p;
}

line_spec lossy(line_spec p) {
    p.rho_ohm_m = 1.72e-8;
    p.tand = 0.02;
    return p;
}

} // namespace

// Strips far apart are two single microstrips: even = odd = Hammerstad and Jensen's line,
// with its thickness, and the same incremental-inductance loss. The fit's modes approach the
// single line slowly (the odd permittivity as exp(−co g^d0)); at s/h = 100, the widest gap it
// takes, every mode value is within 0.1 % of the single line's (the conductor loss 1 %), ten
// times closer than at s/h = 10. A wider gap is refused, naming --s and the range: there the fit's
// coupling, below −90 dB, turns to the wrong sign (Ze < Zo).
TEST(CoupledMicrostrip, DistantStripsAreTheSingleLine) {
    for (double t : {0.0, 35e-6}) {
        line_spec s = lossy(pair(4.4, 1.5e-3, 2.8e-3, 100 * 1.5e-3, t));
        line_spec single = s;
        single.type = line_type::microstrip;
        line_spec nearer = s;
        nearer.s_m = 10 * 1.5e-3;
        const line_result c = make_coupled_microstrip_solver(s, {})->at(1e9);
        const line_result n = make_coupled_microstrip_solver(nearer, {})->at(1e9);
        const line_result m =
            make_microstrip_solver(single, {.conductor_loss = conductor_loss_model::wheeler})
                ->at(1e9);
        const mode_values& one = m.modes[0];
        for (int i = 0; i < 2; ++i) {
            const mode_values& mode = c.modes[i];
            const mode_values& near = n.modes[i];
            auto off = [](double x, double ref) { return std::fabs(x / ref - 1); };
            for (auto value :
                 {&mode_values::z0_static_ohm, &mode_values::eeff_static, &mode_values::z0_ohm,
                  &mode_values::eeff, &mode_values::alpha_d_np_per_m}) {
                EXPECT_LT(off(mode.*value, one.*value), 1e-3) << t;
                EXPECT_LT(off(mode.*value, one.*value), off(near.*value, one.*value) / 10 + 1e-9)
                    << t;
            }
            if (t > 0) {
                EXPECT_LT(off(mode.alpha_c_np_per_m, one.alpha_c_np_per_m), 1e-2);
            }
        }
        s.s_m = 101 * 1.5e-3;
        try {
            make_coupled_microstrip_solver(s, {});
            ADD_FAILURE() << "s/h 101 was not refused";
        } catch (const model_error& e) {
            EXPECT_NE(std::string(e.what()).find("--s: s/h 101"), std::string::npos) << e.what();
        }
    }
}

TEST(CoupledMicrostrip, AirGivesUnitPermittivityInBothModes) {
    for (double t : {0.0, 17e-6})
        for (auto d : {dispersion_model::kirschning_jansen, dispersion_model::hammerstad_jensen,
                       dispersion_model::none}) {
            const auto solver =
                make_coupled_microstrip_solver(lossy(pair(1, 1e-3, 1e-3, 0.3e-3, t)), {d});
            for (double f : {0.0, 1e9, 20e9}) {
                const line_result r = solver->at(f);
                for (const mode_values& m : r.modes) {
                    EXPECT_EQ(m.eeff_static, 1);
                    EXPECT_EQ(m.eeff, 1);
                    EXPECT_EQ(m.alpha_d_np_per_m, 0);
                }
            }
        }
}

// A pair routed as 100 ohms on a 0.1 mm FR-4 core (w = s = 0.15 mm, 18 um copper): the
// single line's impedance between the odd and the even mode's, the differential impedance
// near 100 ohms; the matrices are those of the modes, with C12 < 0 < L12, and each mode's
// L·C is its permittivity over c0².
TEST(CoupledMicrostrip, DifferentialPairAndItsMatrices) {
    const line_spec s = lossy(pair(4.2, 0.1e-3, 0.15e-3, 0.15e-3, 18e-6));
    line_spec single = s;
    single.type = line_type::microstrip;
    const double z_single = make_microstrip_solver(single, {})->at(2e9).modes[0].z0_ohm;
    const line_result r = make_coupled_microstrip_solver(s, {})->at(2e9);
    const mode_values& e = r.modes[0];
    const mode_values& o = r.modes[1];
    EXPECT_EQ(r.mode_count, 2);
    EXPECT_GT(e.z0_ohm, z_single);
    EXPECT_LT(o.z0_ohm, z_single);
    EXPECT_GT(e.eeff, o.eeff);
    EXPECT_NEAR(2 * o.z0_ohm, 100, 5);
    const rlgc_matrices& m = r.rlgc;
    EXPECT_LT(m.c_f_per_m.m12, 0);
    EXPECT_GT(m.l_h_per_m.m12, 0);
    EXPECT_EQ(m.l_h_per_m.m11, m.l_h_per_m.m22);
    const double c0 = speed_of_light_m_per_s;
    struct {
        const mode_values& mode;
        double sign;
    } const modes[] = {{e, 1}, {o, -1}};
    for (const auto& [mode, sign] : modes) {
        const double l = m.l_h_per_m.m11 + sign * m.l_h_per_m.m12;
        const double c = m.c_f_per_m.m11 + sign * m.c_f_per_m.m12;
        const double rr = m.r_ohm_per_m.m11 + sign * m.r_ohm_per_m.m12;
        const double g = m.g_s_per_m.m11 + sign * m.g_s_per_m.m12;
        EXPECT_NEAR(l * c * c0 * c0 / mode.eeff, 1, 1e-12);
        EXPECT_NEAR(std::sqrt(l / c) / mode.z0_ohm, 1, 1e-12);
        EXPECT_NEAR(rr / (2 * mode.z0_ohm * mode.alpha_c_np_per_m), 1, 1e-12);
        EXPECT_NEAR(g * mode.z0_ohm / (2 * mode.alpha_d_np_per_m), 1, 1e-12);
    }
}

TEST(CoupledMicrostrip, PerModeLossesArePositiveAndVanishWithoutTheirCause) {
    const line_spec ideal = pair(4.2, 0.2e-3, 0.2e-3, 0.2e-3, 35e-6);
    for (const mode_values& m : make_coupled_microstrip_solver(ideal, {})->at(5e9).modes) {
        EXPECT_EQ(m.alpha_c_np_per_m, 0);
        EXPECT_EQ(m.alpha_d_np_per_m, 0);
    }
    const line_result r = make_coupled_microstrip_solver(lossy(ideal), {})->at(5e9);
    for (const mode_values& m : r.modes) {
        EXPECT_GT(m.alpha_c_np_per_m, 0);
        EXPECT_GT(m.alpha_d_np_per_m, 0);
    }
    // The odd mode crowds its current into the facing edges.
    EXPECT_GT(r.modes[1].alpha_c_np_per_m, r.modes[0].alpha_c_np_per_m);
}

// Wheeler's rule on a wide strip is the parallel plate's loss, R' = 2 Rs / W (strip and
// ground plane), to within the fringing field's share.
TEST(IncrementalInductance, WideMicrostripIsTheParallelPlate) {
    const double w = 1.0, h = 1e-3, t = 20e-6;
    const double dz = microstrip_recession_derivative_ohm_per_m(w, h, t);
    // R' = (Rs/η0) ∂Z_air/∂n
    EXPECT_NEAR(dz / eta0_ohm / (2 / w), 1, 0.01);
}

TEST(CoupledMicrostrip, GeometriesTheModelCannotHoldNameTheirOption) {
    const struct {
        line_spec spec;
        const char* option;
    } cases[] = {
        {pair(4.2, 0.2e-3, 0.2e-3, 35e-6, 35e-6), "--t"}, {pair(4.2, 0.2e-3, 0.2e-3, 0, 0), "--s"},
        {pair(4.2, 0.2e-3, 0, 0.2e-3, 0), "--w"},         {pair(4.2, 0, 0.2e-3, 0.2e-3, 0), "--h"},
        {pair(0.5, 0.2e-3, 0.2e-3, 0.2e-3, 0), "--er"},
    };
    for (const auto& c : cases) {
        try {
            make_coupled_microstrip_solver(c.spec, {});
            ADD_FAILURE() << c.option;
        } catch (const model_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.option, 0), 0u) << e.what();
        }
    }
}

TEST(CoupledMicrostrip, RangeNotesNameTheirModels) {
    auto models = [](const line_spec& s, double f) {
        std::string names;
        for (const range_note& n : make_coupled_microstrip_solver(s, {})->out_of_range(f))
            names += n.model + ";";
        return names;
    };
    EXPECT_EQ(models(pair(4.2, 0.2e-3, 0.2e-3, 0.2e-3), 10e9), "");
    EXPECT_EQ(models(pair(4.2, 0.2e-3, 0.01e-3, 0.2e-3), 10e9),
              "Kirschning-Jansen coupled microstrip;");
    EXPECT_EQ(models(pair(4.2, 0.2e-3, 0.2e-3, 5e-3), 10e9),
              "Kirschning-Jansen coupled microstrip;");
    EXPECT_EQ(models(pair(4.2, 0.2e-3, 0.2e-3, 0.2e-3), 100e9),
              "Kirschning-Jansen coupled dispersion;");
}
