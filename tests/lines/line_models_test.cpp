/*
 * Checks the microstrip line models from the quasi-static solution through dispersion and loss to
 * the S-parameters of a section. The usual path builds a prepared_line from geometry, materials
 * and a dispersion model, then asks at(f) for the quasi-static pair, the pair at f, both
 * attenuations and the R', L', G', C' values. Fixed numbers come from a formula sheet; the other
 * cases hold the models to limits and identities, such as er = 1, f = 0, zero thickness and
 * conservation of power.
 */
#include <cmath>
#include <complex>

#include <gtest/gtest.h>

#include "lines/constants.hpp"
#include "lines/microstrip/dispersion.hpp"
#include "lines/microstrip/line_analysis.hpp"
#include "lines/microstrip/losses.hpp"
#include "lines/microstrip/quasi_static.hpp"
#include "lines/propagation.hpp"

using namespace lines;

namespace {

// One row of the check table. The tolerance is absolute, in the unit of the value, and what names
// the failing row, since one EXPECT_NEAR serves the whole table.
struct check_value {
    const char* what;
    double computed;
    double expected; // as the formula sheet prints it
    double tolerance;
};

// The order here is er, height, width, thickness, whereas quasi_static() takes width before
// height. All are doubles, so a swap would still compile.
const line_geometry fr4_35um{4.413, 1.55e-3, 3e-3, 35e-6};
// Loss tangent, resistivity in ohm metres, RMS roughness in metres.
const line_materials fr4_copper{0.0182, 1.7e-8, 0.15e-6};

line_values fr4_at_1ghz(dispersion_model d) {
    return prepared_line(fr4_35um, fr4_copper, d).at(1e9);
}

} // namespace

// The sheet's published checks, each to half a unit of its last printed digit.
TEST(LineModels, PublishedCheckValues) {
    const quasi_static_line thin = quasi_static(4.413, 3e-3, 1.55e-3, 0);
    const quasi_static_line thick = quasi_static(4.413, 3e-3, 1.55e-3, 35e-6);
    const line_values kj = fr4_at_1ghz(dispersion_model::kirschning_jansen);
    const line_values hj = fr4_at_1ghz(dispersion_model::hammerstad_jensen);
    // A double does not keep a trailing zero, so each row states its own tolerance: 0.041830 is
    // printed to six decimals, hence 0.5e-6.
    const check_value checks[] = {
        {"Z0s thin", thin.z0_ohm, 49.5966, 0.5e-4},
        {"eeff_s thin", thin.eeff, 3.34336, 0.5e-5},
        {"Z0s 35um", thick.z0_ohm, 49.1526, 0.5e-4},
        {"eeff_s 35um", thick.eeff, 3.31840, 0.5e-5},
        {"air line u=1", air_impedance_ohm(1), 126.424, 0.5e-3},
        {"alpha_c", kj.alpha_c_np_per_m, 0.041830, 0.5e-6},
        {"alpha_d", kj.alpha_d_np_per_m, 0.31385, 0.5e-5},
        {"KJ Z0(f)", kj.at_f.z0_ohm, 49.1324, 0.5e-4},
        {"KJ eeff(f)", kj.at_f.eeff, 3.33350, 0.5e-5},
        {"HJ Z0(f)", hj.at_f.z0_ohm, 49.2249, 0.5e-4},
        {"HJ eeff(f)", hj.at_f.eeff, 3.32364, 0.5e-5},
    };
    for (const check_value& c : checks)
        EXPECT_NEAR(c.computed, c.expected, c.tolerance) << c.what;
}

TEST(LineModels, AirSubstrateHasUnitPermittivityAtEveryFrequency) {
    for (double t : {0.0, 35e-6}) {
        for (auto d : {dispersion_model::kirschning_jansen, dispersion_model::hammerstad_jensen,
                       dispersion_model::none}) {
            const prepared_line line({1, 1e-3, 2e-3, t}, {0.01, 1.7e-8, 0}, d);
            // The comparison is exact on purpose: with er = 1 neither the thickness correction nor
            // dispersion may leave a rounding residue.
            EXPECT_EQ(line.quasi_static_values().eeff, 1) << t;
            for (double f : {0.0, 1e9, 30e9}) {
                const line_values v = line.at(f);
                EXPECT_EQ(v.at_f.eeff, 1) << t << " " << f;
                // The published Hammerstad-Jensen impedance dispersion divides by eeff - 1, which
                // is 0/0 here, so a finite result shows that this case is handled.
                EXPECT_TRUE(std::isfinite(v.at_f.z0_ohm)) << t << " " << f;
                // The loss tangent is 0.01, yet a substrate with er = 1 must add no dielectric
                // loss.
                EXPECT_EQ(v.alpha_d_np_per_m, 0);
            }
        }
    }
}

TEST(LineModels, ZeroFrequencyGivesQuasiStaticValuesForEveryDispersionModel) {
    for (auto d : {dispersion_model::kirschning_jansen, dispersion_model::hammerstad_jensen,
                   dispersion_model::none}) {
        const prepared_line line(fr4_35um, fr4_copper, d);
        // The skin depth is infinite at f = 0, so the losses must come out as exact zeros and not
        // as NaN.
        const line_values v = line.at(0);
        EXPECT_EQ(v.at_f.z0_ohm, v.qs.z0_ohm);
        EXPECT_EQ(v.at_f.eeff, v.qs.eeff);
        EXPECT_EQ(v.alpha_c_np_per_m, 0);
        EXPECT_EQ(v.alpha_d_np_per_m, 0);
    }
}

TEST(LineModels, VanishingThicknessTendsToTheThinStrip) {
    const quasi_static_line thin = quasi_static(4.413, 3e-3, 1.55e-3, 0);
    // Infinity lets the first thickness pass with any finite gap; a NaN gap fails, because it
    // compares false.
    double previous_gap = INFINITY;
    for (double t : {1e-6, 1e-8, 1e-10, 1e-12}) {
        const quasi_static_line q = quasi_static(4.413, 3e-3, 1.55e-3, t);
        const double gap = std::fabs(q.z0_ohm - thin.z0_ohm) + std::fabs(q.eeff - thin.eeff);
        EXPECT_LT(gap, previous_gap) << t;
        previous_gap = gap;
    }
    // With T = t/h, the last thickness gives T of about 6.5e-10 and T ln(1/T) of about 1.4e-8,
    // well under the bound.
    EXPECT_LT(previous_gap, 1e-6); // the correction goes as T ln(1/T)
}

TEST(LineModels, ThicknessLowersImpedance) {
    EXPECT_LT(quasi_static(4.4, 1e-3, 1.6e-3, 35e-6).z0_ohm,
              quasi_static(4.4, 1e-3, 1.6e-3, 0).z0_ohm);
}

TEST(LineModels, LosslessSectionPassesEverythingAndIsReciprocalAndPassive) {
    const prepared_line lossless(fr4_35um, {}, dispersion_model::kirschning_jansen);
    const prepared_line lossy(fr4_35um, fr4_copper, dispersion_model::kirschning_jansen);
    for (double f : {1e6, 1e9, 10e9, 40e9}) {
        for (double zref : {25.0, 50.0, 75.0}) {
            const line_values a = lossless.at(f);
            // Attenuation is passed as a literal 0, so |S11|² + |S21|² must be 1 up to rounding
            // whatever the mismatch to zref.
            const two_port s = line_section_sparams(
                a.at_f.z0_ohm, 0, phase_constant_rad_per_m(a.at_f.eeff, f), 0.05, zref);
            EXPECT_NEAR(std::norm(s.s11) + std::norm(s.s21), 1, 1e-12) << f << " " << zref;
            EXPECT_EQ(s.s21, s.s12);
            EXPECT_EQ(s.s11, s.s22);

            const line_values b = lossy.at(f);
            const two_port p =
                line_section_sparams(b.at_f.z0_ohm, b.alpha_c_np_per_m + b.alpha_d_np_per_m,
                                     phase_constant_rad_per_m(b.at_f.eeff, f), 0.05, zref);
            EXPECT_EQ(p.s21, p.s12);
            // The strict bound still holds at 1 MHz: dielectric loss, scaled from 0.31385 Np/m at
            // 1 GHz, leaves about 1.6e-5 Np over 50 mm, far above rounding.
            EXPECT_LT(std::norm(p.s11) + std::norm(p.s21), 1) << f << " " << zref;
        }
    }
    // Matched to its own impedance, a lossless line reflects nothing and |S21| is 1.
    const line_values a = lossless.at(2e9);
    const two_port m = line_section_sparams(
        a.at_f.z0_ohm, 0, phase_constant_rad_per_m(a.at_f.eeff, 2e9), 0.1, a.at_f.z0_ohm);
    // The same double serves as line and reference impedance, so the mismatch cancels exactly and
    // no tolerance is needed.
    EXPECT_EQ(std::abs(m.s11), 0);
    EXPECT_NEAR(std::abs(m.s21), 1, 1e-15);
}

TEST(LineModels, ConductorLossNeedsThicknessAndWarnsBelowThreeSkinDepths) {
    const quasi_static_line qs = quasi_static(4.4, 3e-3, 1.6e-3, 0);
    EXPECT_EQ(conductor_loss_np_per_m(qs, 3e-3, 0, 1.72e-8, 0, 1e9), 0);
    // Copper's skin depth is about 2.09 um at 1 GHz and 66 um at 1 MHz.
    EXPECT_NEAR(skin_depth_m(1.72e-8, 1e9), 2.0873e-6, 1e-10);
    // 35 um is about 17 skin depths at 1 GHz but only about half of one at 1 MHz.
    EXPECT_TRUE(conductor_loss_in_range(35e-6, 1.72e-8, 1e9));
    EXPECT_FALSE(conductor_loss_in_range(35e-6, 1.72e-8, 1e6));
    // Roughness raises the loss, to at most twice the smooth value.
    const double smooth = conductor_loss_np_per_m(qs, 3e-3, 35e-6, 1.72e-8, 0, 10e9);
    // At 10 GHz the skin depth is about 0.66 um, so 5 um of roughness is over seven depths and the
    // factor, about 1.99, nears its limit of 2.
    const double rough = conductor_loss_np_per_m(qs, 3e-3, 35e-6, 1.72e-8, 5e-6, 10e9);
    EXPECT_GT(rough, 1.9 * smooth);
    EXPECT_LE(rough, 2 * smooth);
}

TEST(LineModels, PerUnitLengthValuesRebuildImpedanceAndVelocity) {
    const line_values v = fr4_at_1ghz(dispersion_model::kirschning_jansen);
    const per_unit_length p = v.rlgc;
    EXPECT_NEAR(std::sqrt(p.l_h_per_m / p.c_f_per_m), v.at_f.z0_ohm, 1e-12 * v.at_f.z0_ohm);
    // The tolerance is in m/s: 1e-3 on a speed of about 1.64e8 is a relative 6e-12.
    EXPECT_NEAR(1 / std::sqrt(p.l_h_per_m * p.c_f_per_m),
                speed_of_light_m_per_s / std::sqrt(v.at_f.eeff), 1e-3);
    // These are the low-loss relations alpha_c = R'/(2 Z0) and alpha_d = G' Z0/2; 0.04183 Np/m at
    // 49.13 ohm means R' of about 4.11 ohm/m.
    EXPECT_NEAR(p.r_ohm_per_m / (2 * v.at_f.z0_ohm), v.alpha_c_np_per_m, 1e-15);
    EXPECT_NEAR(p.g_s_per_m * v.at_f.z0_ohm / 2, v.alpha_d_np_per_m, 1e-15);
}

TEST(LineModels, RangeChecksFollowTheStatedLimits) {
    const prepared_line inside(fr4_35um, fr4_copper, dispersion_model::kirschning_jansen);
    EXPECT_FALSE(inside.out_of_range(1e9).quasi_static);
    EXPECT_FALSE(inside.out_of_range(1e9).kirschning_jansen);
    EXPECT_TRUE(inside.out_of_range(20e9).kirschning_jansen); // f·h = 31 GHz·mm
    EXPECT_TRUE(inside.out_of_range(1e6).conductor_thickness);
    // Here w/h is 200, outside the quasi-static range.
    const prepared_line wide({4.4, 1e-3, 0.2, 0}, {}, dispersion_model::hammerstad_jensen);
    EXPECT_TRUE(wide.out_of_range(1e9).quasi_static);
    EXPECT_FALSE(wide.out_of_range(1e9).kirschning_jansen); // not the chosen model
    // er = 30 separates the two limits: the quasi-static formulas still accept it,
    // Kirschning-Jansen does not.
    const prepared_line high_er({30, 1e-3, 1e-3, 0}, {}, dispersion_model::kirschning_jansen);
    EXPECT_FALSE(high_er.out_of_range(1e9).quasi_static);
    EXPECT_TRUE(high_er.out_of_range(1e9).kirschning_jansen);
}
