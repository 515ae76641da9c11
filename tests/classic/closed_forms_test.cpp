// The closed forms with the checking elementary functions give the dialog's results bit for
// bit, and record, instead of ending the run, the argument that the dialog reports.
#include "classic/closed_forms.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "calculator/analysis.hpp"
#include "calculator/design.hpp"
#include "classic/checked_math.hpp"
#include "classic/conversions.hpp"

namespace {

std::uint32_t bits(float x) {
    return std::bit_cast<std::uint32_t>(x);
}

std::uint64_t bits(double x) {
    return std::bit_cast<std::uint64_t>(x);
}

} // namespace

TEST(ClosedForms, CheckedMathGivesTheDialogsResultsBitForBit) {
    std::mt19937 gen(20261222u);
    std::uniform_real_distribution<double> decade(-3.0, 3.0);
    std::uniform_real_distribution<float> permittivity(1.0f, 30.0f);
    std::uniform_real_distribution<float> impedance(5.0f, 250.0f);
    for (int i = 0; i < 20000; ++i) {
        const float er = permittivity(gen);
        const float h = classic::mm_to_metres(static_cast<float>(std::pow(10.0, decade(gen))));
        const float w = classic::mm_to_metres(static_cast<float>(std::pow(10.0, decade(gen))));
        classic::checked_math math;
        float eeff_pure, zc_pure, eeff_dialog, zc_dialog;
        classic::analyze_microstrip(math, er, h, w, eeff_pure, zc_pure);
        analyze_microstrip(er, h, w, eeff_dialog, zc_dialog);
        ASSERT_FALSE(math.fault());
        ASSERT_EQ(bits(eeff_pure), bits(eeff_dialog)) << er << " " << h << " " << w;
        ASSERT_EQ(bits(zc_pure), bits(zc_dialog)) << er << " " << h << " " << w;

        const float z0 = impedance(gen);
        const double width = classic::synthesize_width(math, er, h, z0);
        ASSERT_FALSE(math.fault());
        ASSERT_EQ(bits(width), bits(synthesize_width(er, h, z0))) << er << " " << h << " " << z0;

        const float f = classic::ghz_to_hz(static_cast<float>(std::pow(10.0, decade(gen))));
        const float phi = classic::degrees_to_radians(impedance(gen));
        const classic::phase_line pure = classic::phase_length(math, eeff_pure, f, phi);
        const phase_line dialog = phase_length(eeff_dialog, f, phi);
        ASSERT_EQ(bits(pure.length), bits(dialog.length));
        ASSERT_EQ(bits(pure.wavelength), bits(dialog.wavelength));
    }
}

// The first argument out of domain is the one kept, with the value the dialog's run-time
// would have gone on with had it not ended the run; an underflow is no fault.
TEST(ClosedForms, CheckedMathRecordsTheFirstFault) {
    classic::checked_math math;
    EXPECT_EQ(math.exp(-1000), 0.0);
    EXPECT_FALSE(math.fault());
    EXPECT_TRUE(std::isinf(math.log(0.0)));
    EXPECT_TRUE(std::isnan(math.sqrt(-1.0)));
    ASSERT_TRUE(math.fault());
    EXPECT_STREQ(math.fault()->function, "log");
    EXPECT_STREQ(math.fault()->kind, "SING");

    struct fault_case {
        double (*call)(classic::checked_math&);
        const char *function, *kind;
    };
    for (const fault_case& c :
         {fault_case{[](classic::checked_math& m) { return m.sqrt(std::nan("")); }, "sqrt",
                     "DOMAIN"},
          {[](classic::checked_math& m) { return m.log(-2.0); }, "log", "DOMAIN"},
          {[](classic::checked_math& m) { return m.exp(800.0); }, "exp", "OVERFLOW"}}) {
        classic::checked_math m;
        c.call(m);
        ASSERT_TRUE(m.fault()) << c.function;
        EXPECT_STREQ(m.fault()->function, c.function);
        EXPECT_STREQ(m.fault()->kind, c.kind);
    }

    // The analysis of a 0/0 ratio: the dialog ends with its square-root report here.
    classic::checked_math m;
    float eeff, zc;
    classic::analyze_microstrip(m, 4.0f, 0.0f, 0.0f, eeff, zc);
    ASSERT_TRUE(m.fault());
    EXPECT_STREQ(m.fault()->function, "sqrt");
    EXPECT_TRUE(std::isnan(m.fault()->argument));
}
