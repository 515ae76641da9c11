#include <cmath>

#include <gtest/gtest.h>

#include "lines/microstrip/losses.hpp"
#include "lines/roughness_models.hpp"

using namespace lines;

namespace {

// Skin depths from far above the roughness (low frequency) to far below it (high).
constexpr double low_f_depth_m = 1e-2;
constexpr double high_f_depth_m = 1e-12;

const surface_roughness surfaces[] = {
    {roughness_model::hammerstad, 1e-6, 0, 0},
    {roughness_model::groiss, 1e-6, 0, 0},
    {roughness_model::huray, 0, 0.5e-6, 2.9},
};

} // namespace

TEST(Roughness, EveryModelIsOneWhenSmoothAndAtLowFrequency) {
    for (surface_roughness s : surfaces) {
        EXPECT_NEAR(roughness_factor(s, low_f_depth_m), 1, 1e-6) << static_cast<int>(s.model);
        s.rms_m = 0;
        s.surface_ratio = 0;
        for (double d : {low_f_depth_m, 1e-6, high_f_depth_m})
            EXPECT_EQ(roughness_factor(s, d), 1) << static_cast<int>(s.model);
    }
}

TEST(Roughness, EveryModelRisesMonotonicallyToItsPublishedLimit) {
    // Hammerstad and Groiss double the loss; Huray's snowballs add 3/2 of their surface ratio.
    const double limits[] = {2, 2, 1 + 1.5 * 2.9};
    for (std::size_t k = 0; k < std::size(surfaces); ++k) {
        const surface_roughness& s = surfaces[k];
        EXPECT_EQ(roughness_high_frequency_limit(s), limits[k]);
        EXPECT_NEAR(roughness_factor(s, high_f_depth_m), limits[k], 1e-5) << k;
        double last = 1;
        for (double d = low_f_depth_m; d > high_f_depth_m; d /= 1.5) {
            const double kr = roughness_factor(s, d);
            EXPECT_GE(kr, last) << k << " at a skin depth of " << d;
            EXPECT_LE(kr, limits[k]) << k;
            last = kr;
        }
    }
}

TEST(Roughness, ModelsAtTheirDefiningPoints) {
    // Hammerstad at Δ = δ: 1 + (2/π) atan(1.4). Groiss at δ = 2Δ: 1 + 1/e.
    EXPECT_DOUBLE_EQ(hammerstad_roughness_factor(1e-6, 1e-6), 1 + 2 / M_PI * std::atan(1.4));
    EXPECT_DOUBLE_EQ(groiss_roughness_factor(1e-6, 2e-6), 1 + std::exp(-1.0));
    // Huray with δ = a: the sphere's absorption over 1 + 1 + 1/2.
    EXPECT_DOUBLE_EQ(huray_roughness_factor(1e-6, 2, 1e-6), 1 + 1.5 * 2 / 2.5);
}

TEST(Roughness, ConductorLossScalesWithTheFactor) {
    const quasi_static_line qs{50, 3.3};
    const double smooth = conductor_loss_np_per_m(qs, 3e-3, 35e-6, 1.72e-8, 0.0, 10e9);
    const double delta = skin_depth_m(1.72e-8, 10e9);
    for (const surface_roughness& s : surfaces)
        EXPECT_DOUBLE_EQ(conductor_loss_np_per_m(qs, 3e-3, 35e-6, 1.72e-8, s, 10e9),
                         smooth * roughness_factor(s, delta));
    // The RMS form is Hammerstad's.
    EXPECT_EQ(conductor_loss_np_per_m(qs, 3e-3, 35e-6, 1.72e-8, 1e-6, 10e9),
              conductor_loss_np_per_m(qs, 3e-3, 35e-6, 1.72e-8, surfaces[0], 10e9));
}
