// From per-unit-length matrices to the propagating quasi-TEM modes.
#pragma once

#include <Eigen/Dense>

#include "lines/line_family.hpp"

namespace fields {

// One mode along a voltage pattern v (normalised or not): its inductance and capacitance
// v^T L v / v^T v and v^T C v / v^T v, and with them impedance, permittivity and losses
// (low-loss: alpha_c = R/2Z, alpha_d = G Z/2).
lines::mode_values mode_along(const Eigen::VectorXd& v, const Eigen::MatrixXd& l_static,
                              const Eigen::MatrixXd& l, const Eigen::MatrixXd& c,
                              const Eigen::MatrixXd& r, const Eigen::MatrixXd& g);

// The eigenmodes of N coupled lines: the effective permittivities c0^2 eig(L C), ascending,
// with the voltage patterns (columns) and the characteristic impedance matrix
// Zc = L Tv diag(1/sqrt(lambda)) Tv^-1. Each pattern is scaled so that the first of its
// largest entries (alike to a relative 1e-9) is 1. Modes of one velocity (to 1e-9: a homogeneous
// medium) share one permittivity, and their patterns are fixed by the structure, not by rounding: a
// pair's even and odd patterns (1, 1) and (1, -1); in larger sets the patterns of their space that
// diagonalise C.
struct eigenmodes {
    Eigen::VectorXd eeff;
    Eigen::MatrixXd voltage_patterns;
    Eigen::MatrixXd zc_ohm;
};
eigenmodes eigenmodes_of(const Eigen::MatrixXd& l, const Eigen::MatrixXd& c);

} // namespace fields
