// Modes of one velocity (a homogeneous medium, where L C = er / c0^2 for any conductors) have
// patterns fixed by the structure: a pair's even and odd patterns, and in a larger set the
// patterns that diagonalise C. Zc is then c0 / sqrt(er) L, the TEM line's exact relation.
#include <gtest/gtest.h>

#include <cmath>

#include "fields/modes.hpp"
#include "lines/constants.hpp"

namespace {

using namespace fields;

constexpr double c0 = lines::speed_of_light_m_per_s;

// L of a homogeneous medium of permittivity er around conductors of capacitance c.
Eigen::MatrixXd homogeneous_l(const Eigen::MatrixXd& c, double er) {
    return er / (c0 * c0) * c.inverse();
}

void expect_tem_relation(const eigenmodes& m, const Eigen::MatrixXd& l, double er) {
    const Eigen::MatrixXd zc = c0 / std::sqrt(er) * l;
    for (Eigen::Index k = 0; k < m.eeff.size(); ++k)
        EXPECT_NEAR(m.eeff(k), er, 1e-12 * er) << k;
    EXPECT_LT((m.zc_ohm - zc).cwiseAbs().maxCoeff(), 1e-9 * zc.cwiseAbs().maxCoeff());
}

TEST(DegenerateModes, AHomogeneousPairIsTheEvenAndOddPair) {
    // A broadside pair (strong coupling), a symmetric one, and one whose strips differ
    // (C11 != C22): every pattern is a mode, and the pair is given as (1, 1), (1, -1).
    for (const Eigen::Matrix2d& c :
         {Eigen::Matrix2d{{1.568e-10, -8.537e-11}, {-8.537e-11, 1.568e-10}},
          Eigen::Matrix2d{{1e-10, -1e-12}, {-1e-12, 1e-10}},
          Eigen::Matrix2d{{2e-10, -3e-11}, {-3e-11, 1.1e-10}}}) {
        const Eigen::MatrixXd l = homogeneous_l(c, 4.4);
        const eigenmodes m = eigenmodes_of(l, c);
        EXPECT_EQ(m.voltage_patterns, (Eigen::Matrix2d{{1, 1}, {1, -1}})) << c;
        EXPECT_EQ(m.eeff(0), m.eeff(1));
        expect_tem_relation(m, l, 4.4);
    }
}

TEST(DegenerateModes, ALargerSetTakesThePatternsThatDiagonaliseC) {
    // Three strips in a row, mirror-symmetric: C's own patterns are the odd (1, 0, -1) and
    // two even ones; each pattern returned is a mode and an eigenvector of C.
    const Eigen::Matrix3d c{
        {1.2e-10, -2e-11, -3e-12}, {-2e-11, 1.3e-10, -2e-11}, {-3e-12, -2e-11, 1.2e-10}};
    const Eigen::MatrixXd l = homogeneous_l(c, 2.2);
    const eigenmodes m = eigenmodes_of(l, c);
    expect_tem_relation(m, l, 2.2);
    bool odd_found = false;
    for (int k = 0; k < 3; ++k) {
        const Eigen::Vector3d v = m.voltage_patterns.col(k);
        const Eigen::Vector3d cv = c * v;
        const double along = cv.dot(v) / v.dot(v);
        EXPECT_LT((cv - along * v).norm(), 1e-9 * cv.norm()) << v.transpose();
        // The first of the largest entries (alike to 1e-9) is 1.
        EXPECT_NEAR(v.cwiseAbs().maxCoeff(), 1, 1e-9);
        odd_found |= std::fabs(v(1)) < 1e-12 && std::fabs(v(0) + v(2)) < 1e-12;
    }
    EXPECT_TRUE(odd_found) << m.voltage_patterns;
}

TEST(DegenerateModes, DistinctVelocitiesKeepTheirOwnPatterns) {
    // An inhomogeneous symmetric pair (microstrip-like: L is not er C^-1): even and odd
    // differ in velocity, and the patterns are the pair's even and odd ones by symmetry.
    const Eigen::Matrix2d c{{1e-10, -2e-11}, {-2e-11, 1e-10}};
    const Eigen::Matrix2d c_air{{4e-11, -1.2e-11}, {-1.2e-11, 4e-11}};
    const Eigen::MatrixXd l = 1 / (c0 * c0) * Eigen::MatrixXd(c_air.inverse());
    const eigenmodes m = eigenmodes_of(l, c);
    EXPECT_GT(m.eeff(1) - m.eeff(0), 1e-3);
    for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(std::fabs(m.voltage_patterns(0, k) * m.voltage_patterns(1, k)), 1, 1e-12);
}

} // namespace
