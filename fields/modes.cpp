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

namespace {

// Modes whose permittivities agree to this share one velocity: rounding alone parts them (a
// homogeneous medium gives L C = er / c0^2 exactly).
constexpr double degenerate_tolerance = 1e-9;

// Within a set of modes of one velocity every pattern is a mode, and the solver's
// eigenvectors there are whatever its rounding made them. They are replaced by a basis that
// depends on the structure only: a pair's even and odd patterns, (1, 1) and (1, -1), when
// the set is the whole of a pair; otherwise the patterns of the set's space that diagonalise
// C, ascending (for a mirror-symmetric structure, its even and odd patterns).
void fix_degenerate_patterns(const Eigen::MatrixXd& c, Eigen::VectorXd& lambda,
                             Eigen::MatrixXd& tv) {
    const Eigen::Index n = lambda.size();
    const double scale = lambda.cwiseAbs().maxCoeff();
    for (Eigen::Index first = 0; first < n;) {
        Eigen::Index end = first + 1;
        while (end < n && lambda(end) - lambda(first) <= degenerate_tolerance * scale)
            ++end;
        const Eigen::Index k = end - first;
        if (k > 1) {
            lambda.segment(first, k).setConstant(lambda.segment(first, k).mean());
            if (k == 2 && n == 2) {
                tv << 1, 1, 1, -1;
            } else {
                const Eigen::HouseholderQR<Eigen::MatrixXd> qr(tv.middleCols(first, k));
                const Eigen::MatrixXd q =
                    qr.householderQ() * Eigen::MatrixXd::Identity(n, k); // orthonormal basis
                const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> in_space(q.transpose() * c *
                                                                              q);
                tv.middleCols(first, k) = q * in_space.eigenvectors();
            }
        }
        first = end;
    }
}

} // namespace

eigenmodes eigenmodes_of(const Eigen::MatrixXd& l, const Eigen::MatrixXd& c) {
    // L C is similar to the symmetric C^1/2 L C^1/2, whose eigenvectors are orthogonal.
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> ce(c);
    const Eigen::MatrixXd ch = ce.operatorSqrt();
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> e(ch * l * ch);
    const double c0 = lines::speed_of_light_m_per_s;
    Eigen::VectorXd lambda = e.eigenvalues();
    // v = C^-1/2 u: L C v = C^-1/2 (C^1/2 L C^1/2) u = lambda v.
    Eigen::MatrixXd tv = ce.operatorInverseSqrt() * e.eigenvectors();
    fix_degenerate_patterns(c, lambda, tv);
    // Each pattern is scaled by the first of its largest entries, to a relative 1e-9: where
    // two are alike (a pair's odd mode), which of them rounding makes the larger differs
    // between processors, and the pattern's sign with it.
    for (int k = 0; k < tv.cols(); ++k) {
        const double largest = tv.col(k).cwiseAbs().maxCoeff();
        Eigen::Index first = 0;
        while (std::abs(tv(first, k)) < largest * (1 - 1e-9))
            ++first;
        tv.col(k) /= tv(first, k);
    }
    eigenmodes out;
    out.eeff = c0 * c0 * lambda;
    out.voltage_patterns = tv;
    const Eigen::VectorXd inv_sqrt = lambda.cwiseSqrt().cwiseInverse();
    out.zc_ohm = l * tv * inv_sqrt.asDiagonal() * tv.inverse();
    return out;
}

} // namespace fields
