#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "lines/constants.hpp"
#include "lines/incremental_inductance.hpp"
#include "lines/microstrip/coupled_microstrip.hpp"
#include "lines/microstrip/microstrip_solver.hpp"

using namespace lines;

namespace {

line_section pair(double er, double h, double w, double s, double t = 0) {
    line_section p;
    p.type = line_type::coupled_microstrip;
    p.er = er;
    p.h_m = h;
    p.w_m = w;
    p.s_m = s;
    p.t_m = t;
    return p;
}

line_section lossy(line_section p) {
    p.rho_ohm_m = 1.72e-8;
    p.tand = 0.02;
    return p;
}

} // namespace

// Strips far apart are two single microstrips: even = odd = Hammerstad and Jensen's line,
// with its thickness, and the same incremental-inductance loss. At frequency the permittivity
// and the odd impedance become the single line's too; the even impedance keeps Kirschning and
// Jansen's term Q17, which has no dependence on the gap, a few parts in a million here.
TEST(CoupledMicrostrip, DistantStripsAreTheSingleLine) {
    for (double t : {0.0, 35e-6}) {
        line_section s = lossy(pair(4.4, 1.5e-3, 2.8e-3, 1e6, t));
        line_section single = s;
        single.type = line_type::microstrip;
        const line_result c = make_coupled_microstrip_solver(s, {})->at(1e9);
        const line_result m =
            make_microstrip_solver(single, {.conductor_loss = conductor_loss_model::wheeler})
                ->at(1e9);
        for (const mode_values& mode : c.modes) {
            EXPECT_NEAR(mode.z0_static_ohm / m.modes[0].z0_static_ohm, 1, 1e-9) << t;
            EXPECT_NEAR(mode.eeff_static / m.modes[0].eeff_static, 1, 1e-9) << t;
            EXPECT_NEAR(mode.eeff / m.modes[0].eeff, 1, 1e-9) << t;
            EXPECT_NEAR(mode.alpha_d_np_per_m / m.modes[0].alpha_d_np_per_m, 1, 1e-9) << t;
            if (t > 0) {
                EXPECT_NEAR(mode.alpha_c_np_per_m / m.modes[0].alpha_c_np_per_m, 1, 1e-6);
            }
        }
        EXPECT_NEAR(c.modes[1].z0_ohm / m.modes[0].z0_ohm, 1, 1e-9) << t;
        EXPECT_NEAR(c.modes[0].z0_ohm / m.modes[0].z0_ohm, 1, 1e-5) << t;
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
    const line_section s = lossy(pair(4.2, 0.1e-3, 0.15e-3, 0.15e-3, 18e-6));
    line_section single = s;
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
    const line_section ideal = pair(4.2, 0.2e-3, 0.2e-3, 0.2e-3, 35e-6);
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
        line_section section;
        const char* option;
    } cases[] = {
        {pair(4.2, 0.2e-3, 0.2e-3, 35e-6, 35e-6), "{t}"}, {pair(4.2, 0.2e-3, 0.2e-3, 0, 0), "{s}"},
        {pair(4.2, 0.2e-3, 0, 0.2e-3, 0), "{w}"},         {pair(4.2, 0, 0.2e-3, 0.2e-3, 0), "{h}"},
        {pair(0.5, 0.2e-3, 0.2e-3, 0.2e-3, 0), "{er}"},
    };
    for (const auto& c : cases) {
        try {
            make_coupled_microstrip_solver(c.section, {});
            ADD_FAILURE() << c.option;
        } catch (const model_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.option, 0), 0u) << e.what();
        }
    }
}

TEST(CoupledMicrostrip, RangeNotesNameTheirModels) {
    auto models = [](const line_section& s, double f) {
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
