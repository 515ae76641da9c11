#include <cmath>

#include <gtest/gtest.h>

#include "calculator/analysis.hpp"
#include "calculator/design.hpp"
#include "classic/conversions.hpp"

namespace {

struct DesignCase {
    float er, h_mm, z0, f_ghz, phi_deg; // as typed
    float width_mm, zc_d, error_percent, length_mm, wavelength_mm;
};

// The design job's values, step by step as the dialog takes them (exact bit patterns,
// decimals in the comments).
const DesignCase design_cases[] = {
    // narrow-strip synthesis: 3.0589752 mm, 50.234241, 0.46848297 %, 17.124359, 68.497437
    {4.4f, 1.6f, 50, 2.4f, 90, 0x1.878c8p+1f, 0x1.91dfbap+5f, 0x1.dfbap-2f, 0x1.11fd6p+4f,
     0x1.11fd6p+6f},
    // W/h > 2, wide-strip synthesis: 3.6330707, 45.189438, 0.42097303 %, 16.322399, 32.644798
    {4.4f, 1.6f, 45, 5, 180, 0x1.d10876p+1f, 0x1.6983f8p+5f, 0x1.af138ep-2f, 0x1.05288cp+4f,
     0x1.05288cp+5f},
    // 2.4248838, 50.280781, 0.56156158 %, 21.931129, 21.931131
    {2.2f, 0.787f, 50, 10, 360, 0x1.366298p+1f, 0x1.923f0ap+5f, 0x1.1f85p-1f, 0x1.5ee5e8p+4f,
     0x1.5ee5eap+4f},
    // narrow check analysis: 0.086844034, 100.8058, 0.80580139 %, 15.481768, 123.85414
    {9.8f, 0.635f, 100, 1, 45, 0x1.63b692p-4f, 0x1.933924p+6f, 0x1.9c92p-1f, 0x1.ef6aa4p+3f,
     0x1.ef6aa4p+6f},
    // 11.105655, 20.017899, 0.089492798 %, 38.838196, 155.35277
    {4.4f, 1.6f, 20, 1, 90, 0x1.636186p+3f, 0x1.40495p+4f, 0x1.6e9p-4f, 0x1.36b4ap+5f,
     0x1.36b49ep+7f},
    // 4.9159694, 49.97937, 0.041259766 %, 0.83333331, 300
    {1, 1, 50, 1, 1, 0x1.3a9f3ep+2f, 0x1.8fd5cp+5f, 0x1.52p-5f, 0x1.aaaaaap-1f, 300},
    // 8 e^A still fits single precision: 2.2727358e-35 mm, 3005.8625, 0.1954183 %
    {4.4f, 1.6f, 3000, 1, 1, 0x1.e35b82p-116f, 0x1.77bb9ap+11f, 0x1.903778p-3f, 0x1.03a93ap-1f,
     0x1.6d25fcp+7f},
    // frequency 0: length and wavelength +inf
    {4.4f, 1.6f, 50, 0, 90, 0x1.878c8p+1f, 0x1.91dfbap+5f, 0x1.dfbap-2f, INFINITY, INFINITY},
    // frequency and phase 0: length 0/0
    {4.4f, 1.6f, 50, 0, 0, 0x1.878c8p+1f, 0x1.91dfbap+5f, 0x1.dfbap-2f, NAN, INFINITY},
};

bool same(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

TEST(DesignFormulas, ExactResultsOfEveryStep) {
    for (const DesignCase& c : design_cases) {
        SCOPED_TRACE(::testing::Message() << "er " << c.er << " h " << c.h_mm << " Z0 " << c.z0
                                          << " f " << c.f_ghz << " phase " << c.phi_deg);
        const float h = classic::mm_to_metres(c.h_mm);
        const double w = synthesize_width(c.er, h, c.z0);
        EXPECT_EQ(static_cast<float>(w * 1000), c.width_mm);

        const float wr = static_cast<float>(w);
        float eeff_d, zc_d;
        analyze_microstrip(c.er, h, wr, eeff_d, zc_d);
        EXPECT_EQ(zc_d, c.zc_d);
        EXPECT_EQ(relative_error_percent(zc_d, c.z0), c.error_percent);

        const phase_line line = phase_length(eeff_d, classic::ghz_to_hz(c.f_ghz),
                                             classic::degrees_to_radians(c.phi_deg));
        EXPECT_TRUE(same(static_cast<float>(line.length * 1000), c.length_mm))
            << static_cast<float>(line.length * 1000);
        EXPECT_TRUE(
            same(static_cast<float>(static_cast<double>(line.wavelength) * 1000), c.wavelength_mm))
            << line.wavelength;
    }
}

TEST(DesignFormulas, OutOfRangeImpedancesStillGiveAWidth) {
    const float er = 4.4f, h = classic::mm_to_metres(1.6f);
    // Z0 0: the narrow formula gives a negative width (-24.188459 mm), and the error divides
    // by the zero impedance: +inf.
    EXPECT_EQ(static_cast<float>(synthesize_width(er, h, 0) * 1000), -0x1.8303eep+4f);
    EXPECT_EQ(relative_error_percent(27.861841f, 0), INFINITY);
    // Z0 -50: -1.9999918 mm; Z0 -20000: e^(2A) underflows and the width is a negative zero.
    EXPECT_EQ(static_cast<float>(synthesize_width(er, h, -50) * 1000), -0x1.ffff76p+0f);
    const double w = synthesize_width(er, h, -20000);
    EXPECT_EQ(w, 0.0);
    EXPECT_TRUE(std::signbit(w));
}

struct FailureCase {
    float er, z0;
    const char* report;
};

// Failures inside the synthesis itself end the run before any width is shown.
const FailureCase synthesis_failures[] = {
    {-2.0f, 50, "sqrt: DOMAIN error"}, // (er + 1) / 2 < 0
    {4.4f, 5000, "log: DOMAIN error"}, // 8 e^A overflows single: wide, 2B - 1 < 0
    {4.4f, 3158, "log: DOMAIN error"}, // just above the threshold
    {4.4f, 12952, "log: DOMAIN error"},
    {4.4f, 12953, "M6203: MATH.*exp: OVERFLOW error"}, // e^(2A) overflows double
    {4.4f, 20000, "M6203: MATH.*exp: OVERFLOW error"},
};

TEST(DesignFormulasDeathTest, SynthesisFailuresEndWithMathReport) {
    for (const FailureCase& c : synthesis_failures)
        EXPECT_EXIT(synthesize_width(c.er, classic::mm_to_metres(1.6f), c.z0),
                    ::testing::ExitedWithCode(3), c.report)
            << "er " << c.er << " Z0 " << c.z0;
}

} // namespace
