#include <cmath>

#include <gtest/gtest.h>

#include "calculator/analysis.hpp"
#include "classic/conversions.hpp"

namespace {

struct AnalysisCase {
    float er, h_mm, w_mm; // as typed
    float eeff, zc;       // exact single-precision results
};

// Expected values as exact bit patterns (decimal approximations in the comments).
const AnalysisCase analysis_cases[] = {
    {4.4f, 1.6f, 3.0f, 0x1.a99764p+1f, 0x1.9690a6p+5f},       // 3.3249326, 50.820629 wide
    {2.2f, 0.787f, 2.4f, 0x1.debe3p+0f, 0x1.950c48p+5f},      // 1.8700895, 50.630997 wide
    {9.8f, 0.635f, 0.6f, 0x1.a5ae2ap+2f, 0x1.9499fep+5f},     // 6.5887551, 50.575191 narrow
    {1.0f, 1.0f, 1.0f, 1.0f, 0x1.fa738p+6f},                  // ratio exactly 1: 126.61279
    {4.4f, 1.6f, 1.6f, 0x1.95f38ep+1f, 0x1.1c626p+6f},        // ratio 1: narrow, 71.096069
    {4.4f, 1.6f, 1.6000001f, 0x1.95f38ep+1f, 0x1.1b4938p+6f}, // just above 1: wide, 70.821503
    {10.0f, 1.0f, 1.0f, 0x1.afe078p+2f, 0x1.85ecp+5f},        // 6.7480755, 48.740234
    {2.2f, 1.0f, 100.0f, 0x1.155e82p+1f, 0x1.39c476p+1f},     // 2.1669466, 2.4513080
    {2.2f, 1.0f, 0.01f, 0x1.9e083ep+0f, 0x1.3b609ep+8f},      // 1.6173133, 315.37741
    {4.4f, 0.0f, 3.0f, 4.4f, 0.0f},                           // u = +inf: ln(inf) and Zc 0
    {4.4f, 1.6f, 0.0f, 2.7f, INFINITY},                       // u = 0: 8/u = +inf
};

TEST(AnalyzeMicrostrip, ExactResultsAtEveryBranch) {
    for (const AnalysisCase& c : analysis_cases) {
        const float h = classic::mm_to_metres(c.h_mm), w = classic::mm_to_metres(c.w_mm);
        float eeff = -1, zc = -1;
        analyze_microstrip(c.er, h, w, eeff, zc);
        EXPECT_EQ(eeff, c.eeff) << "er " << c.er << " h " << c.h_mm << " W " << c.w_mm;
        EXPECT_EQ(zc, c.zc) << "er " << c.er << " h " << c.h_mm << " W " << c.w_mm;
    }
}

TEST(AnalyzeMicrostrip, ZeroPermittivityOnZeroHeightGivesNaN) {
    const float er = 0, h = 0, w = classic::mm_to_metres(1);
    float eeff = -1, zc = -1;
    analyze_microstrip(er, h, w, eeff, zc);
    EXPECT_EQ(eeff, 0.0f);
    EXPECT_TRUE(std::isnan(zc));
}

struct DomainCase {
    float er, h_mm, w_mm;
    const char* report;
};

// Out-of-domain square roots and logarithms end the run with the math report, status 3.
const DomainCase domain_cases[] = {
    {4.4f, 1.6f, -1.0f, "sqrt: DOMAIN error"}, // 12/u + 1 < 0
    {4.4f, 0.0f, 0.0f, "sqrt: DOMAIN error"},  // u = 0/0
    {-3.0f, 1.0f, 1.0f, "sqrt: DOMAIN error"}, // eeff < 0
    {4.4f, 0.0f, -3.0f, "log: DOMAIN error"},  // u = -inf: 8/u + u/4 = -inf
};

TEST(AnalyzeMicrostripDeathTest, OutOfDomainEndsWithMathReport) {
    for (const DomainCase& c : domain_cases) {
        const float h = classic::mm_to_metres(c.h_mm), w = classic::mm_to_metres(c.w_mm);
        float eeff, zc;
        EXPECT_EXIT(analyze_microstrip(c.er, h, w, eeff, zc), ::testing::ExitedWithCode(3),
                    c.report)
            << "er " << c.er << " h " << c.h_mm << " W " << c.w_mm;
    }
}

} // namespace
