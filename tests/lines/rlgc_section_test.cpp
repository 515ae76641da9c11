// The section made from R', L', G', C' (the complex Zc): against the real-Zc section where
// both are exact, against a lumped resistor at f = 0, and against a ladder of many short
// lumped sections multiplied out independently.
#include <cmath>
#include <complex>

#include <gtest/gtest.h>

#include "lines/constants.hpp"
#include "lines/propagation.hpp"

using namespace lines;

namespace {

using cplx = std::complex<double>;

void expect_near(cplx got, cplx want, double tol, const char* what) {
    EXPECT_NEAR(got.real(), want.real(), tol) << what;
    EXPECT_NEAR(got.imag(), want.imag(), tol) << what;
}

// A 50-ohm line with eeff 3.3: L' and C' from Z0 and the speed.
per_unit_length line_of(double r, double g) {
    const double z0 = 50, v = speed_of_light_m_per_s / std::sqrt(3.3);
    return {r, z0 / v, g, 1 / (z0 * v)};
}

} // namespace

TEST(RlgcSection, LosslessMatchesTheRealZcSection) {
    const per_unit_length p = line_of(0, 0);
    for (double f : {1e6, 1e9, 7.3e9}) {
        const double zc = std::sqrt(p.l_h_per_m / p.c_f_per_m);
        const double beta = 2 * pi * f * std::sqrt(p.l_h_per_m * p.c_f_per_m);
        const two_port a = line_section_sparams(p, f, 0.037, 35);
        const two_port b = line_section_sparams(zc, 0, beta, 0.037, 35);
        expect_near(a.s11, b.s11, 1e-12, "S11");
        expect_near(a.s21, b.s21, 1e-12, "S21");
    }
}

TEST(RlgcSection, AtZeroFrequencyItIsASeriesResistor) {
    const per_unit_length p = line_of(3.0, 0);
    const double len = 0.2, zr = 50, r = 3.0 * len;
    const two_port s = line_section_sparams(p, 0, len, zr);
    expect_near(s.s11, r / (2 * zr + r), 1e-15, "S11");
    expect_near(s.s21, 2 * zr / (2 * zr + r), 1e-15, "S21");
}

TEST(RlgcSection, AgreesWithALadderOfShortLumpedSections) {
    const per_unit_length p = line_of(12.0, 0.004);
    const double f = 2.4e9, len = 0.05, zr = 50, w = 2 * pi * f;
    // n symmetric T sections of series Z'dx/2, shunt Y'dx, series Z'dx/2, as ABCD products.
    const int n = 4000;
    const double dx = len / n;
    const cplx z = cplx(p.r_ohm_per_m, w * p.l_h_per_m) * dx;
    const cplx y = cplx(p.g_s_per_m, w * p.c_f_per_m) * dx;
    const cplx ta = 1.0 + z * y / 2.0, tb = z * (1.0 + z * y / 4.0), tc = y, td = ta;
    cplx a = 1, b = 0, c = 0, d = 1;
    for (int i = 0; i < n; ++i) {
        const cplx na = a * ta + b * tc, nb = a * tb + b * td, nc = c * ta + d * tc,
                   nd = c * tb + d * td;
        a = na, b = nb, c = nc, d = nd;
    }
    const cplx den = a + b / zr + c * zr + d;
    const two_port s = line_section_sparams(p, f, len, zr);
    expect_near(s.s11, (a + b / zr - c * zr - d) / den, 1e-6, "S11");
    expect_near(s.s21, 2.0 / den, 1e-6, "S21");
    // A lossy line is passive and reciprocal.
    EXPECT_LT(std::norm(s.s11) + std::norm(s.s21), 1);
    EXPECT_EQ(s.s12, s.s21);
    // Its Zc is the complex sqrt(Z'/Y'), near the 50 ohm of the lossless line.
    const cplx zc = complex_impedance_ohm(p, f);
    EXPECT_NEAR(zc.real(), 50, 0.1);
    EXPECT_NE(zc.imag(), 0);
}
