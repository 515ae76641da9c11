// The two-port of a uniform section at any attenuation: against the ABCD matrix in long
// double (whose hyperbolic functions overflow only past about 11 000 Np) on both sides of
// the switch to the decaying form, and its limit where cosh and sinh of double overflow.
#include "lines/propagation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace lines;

namespace {

using cl = std::complex<long double>;

// S from the ABCD matrix of the line (A = D = cosh γl, B = Zc sinh γl, C = sinh γl / Zc).
two_port reference(double zc, double alpha, double beta, double len, double zr) {
    const cl gl(static_cast<long double>(alpha) * len, static_cast<long double>(beta) * len);
    const cl a = std::cosh(gl), b = static_cast<long double>(zc) * std::sinh(gl),
             c = std::sinh(gl) / static_cast<long double>(zc);
    const long double r = zr;
    const cl d = 2.0L * a + b / r + c * r;
    const cl s11 = (b / r - c * r) / d, s21 = 2.0L / d;
    const std::complex<double> s11d(static_cast<double>(s11.real()),
                                    static_cast<double>(s11.imag()));
    const std::complex<double> s21d(static_cast<double>(s21.real()),
                                    static_cast<double>(s21.imag()));
    return {s11d, s21d, s21d, s11d};
}

void expect_close(std::complex<double> got, std::complex<double> want, const char* what,
                  double alpha_l) {
    const double scale = std::max(std::abs(want), 1e-300);
    EXPECT_LE(std::abs(got - want) / scale, 1e-12) << what << " at " << alpha_l << " Np";
}

} // namespace

TEST(LineSection, AgreesWithTheLongDoubleMatrixAtEveryAttenuation) {
    const double zc = 63.2, zr = 50, beta = 812.5, len = 0.125;
    for (double alpha_l : {0.0, 1e-9, 0.3, 5.0, 19.999, 20.001, 57.0, 300.0, 700.0, 2000.0}) {
        const double alpha = alpha_l / len;
        const two_port s = line_section_sparams(zc, alpha, beta, len, zr);
        const two_port want = reference(zc, alpha, beta, len, zr);
        expect_close(s.s11, want.s11, "S11", alpha_l);
        expect_close(s.s21, want.s21, "S21", alpha_l);
        EXPECT_EQ(s.s12, s.s21);
        EXPECT_EQ(s.s22, s.s11);
    }
}

// Past about 745 Np e^-γl is zero: nothing passes and the port sees the line's impedance.
TEST(LineSection, LongLossySectionReachesItsLimit) {
    for (double alpha_l : {800.0, 1e4, 1e300}) {
        const two_port s = line_section_sparams(68.0, alpha_l / 100, 1e4, 100, 50);
        EXPECT_EQ(s.s21, std::complex<double>(0, 0)) << alpha_l;
        EXPECT_NEAR(s.s11.real(), 18.0 / 118.0, 1e-15) << alpha_l;
        EXPECT_EQ(s.s11.imag(), 0) << alpha_l;
    }
    // The telegrapher's form, with its complex impedance, reaches the same kind of limit.
    const per_unit_length rlgc{500, 3e-7, 0.5, 1.2e-10};
    const double f = 4e10;
    const two_port s = line_section_sparams(rlgc, f, 100, 50);
    const std::complex<double> zc = complex_impedance_ohm(rlgc, f);
    EXPECT_EQ(s.s21, std::complex<double>(0, 0));
    EXPECT_LE(std::abs(s.s11 - (zc - 50.0) / (zc + 50.0)), 1e-15);
}
