#include "fields/modes.hpp"

#include "lines/constants.hpp"

#include <cmath>

namespace fields {

lines::mode_values mode_along(const Eigen::VectorXd& v, const Eigen::MatrixXd& l_static,
                              const Eigen::MatrixXd& l, const Eigen::MatrixXd& c,
                              const Eigen::MatrixXd& r, const Eigen::MatrixXd& g) {
    // For a pattern that is a mode of the symmetric structure, v^T M v / v^T v with the
    // current pattern equal to the voltage pattern (even and odd of a symmetric pair).
    const double vv = v.dot(v);
    const double ls = v.dot(l_static * v) / vv, lf = v.dot(l * v) / vv;
    const double cm = v.dot(c * v) / vv;
    const double rm = v.dot(r * v) / vv, gm = v.dot(g * v) / vv;
    const double c0 = lines::speed_of_light_m_per_s;
    lines::mode_values m;
    m.z0_static_ohm = std::sqrt(ls / cm);
    m.eeff_static = c0 * c0 * ls * cm;
    m.z0_ohm = std::sqrt(lf / cm);
    m.eeff = c0 * c0 * lf * cm;
    m.alpha_c_np_per_m = rm / (2 * m.z0_ohm);
    m.alpha_d_np_per_m = gm * m.z0_ohm / 2;
    return m;
}

eigenmodes eigenmodes_of(const Eigen::MatrixXd& l, const Eigen::MatrixXd& c) {
    // L C is similar to the symmetric C^1/2 L C^1/2, whose eigenvectors are orthogonal.
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> ce(c);
    const Eigen::MatrixXd ch = ce.operatorSqrt();
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> e(ch * l * ch);
    const double c0 = lines::speed_of_light_m_per_s;
    eigenmodes out;
    out.eeff = c0 * c0 * e.eigenvalues();
    // v = C^-1/2 u: L C v = C^-1/2 (C^1/2 L C^1/2) u = lambda v.
    Eigen::MatrixXd tv = ce.operatorInverseSqrt() * e.eigenvectors();
    for (int k = 0; k < tv.cols(); ++k) {
        Eigen::Index big;
        tv.col(k).cwiseAbs().maxCoeff(&big);
        tv.col(k) /= tv(big, k);
    }
    out.voltage_patterns = tv;
    const Eigen::VectorXd inv_sqrt = e.eigenvalues().cwiseSqrt().cwiseInverse();
    out.zc_ohm = l * tv * inv_sqrt.asDiagonal() * tv.inverse();
    return out;
}

} // namespace fields
