// The current inside the conductors, from DC through the onset of the skin effect.
//
// Each conductor's cross-section is cut into cells of uniform current density, graded toward
// its faces from a fraction of the skin depth; the cells are coupled by their vector
// potential, that of a uniform current on a polygon (exact, by the divergence theorem on
// its edges) and of its images in the planes, which are perfect conductors here as in the
// charge solution. On every cell rho J + j omega A = U, the conductor's voltage drop per
// unit length (the grounds': that of the planes, or a common one with the total current
// zero where there is no plane). This is the partial-element equivalent circuit of the
// cross-section (Ruehli, "Inductance calculations in a complex integrated circuit
// environment", IBM J. Res. Dev. 16, 1972, 470-481; for the skin effect in rectangular
// conductors, Weeks, Wu, McAllister and Singh, IBM J. Res. Dev. 23, 1979, 652-660).
// R is the power the unit currents dissipate in the cells (each conductor's share times
// its roughness factor), L the imaginary part of the voltage drops over omega.
#pragma once

#include "fields/cross_section.hpp"

#include <Eigen/Dense>

#include <optional>

namespace fields {

struct cell_impedance {
    Eigen::MatrixXd r_ohm_per_m; // signals x signals, the conductors' share (not the planes')
    Eigen::MatrixXd l_h_per_m;   // the whole inductance, external and internal
};

// The impedance of the signals at f_hz > 0; empty where the cells do not apply (a
// conductor that is lossless or of zero thickness, side walls) or would be more than
// max_cells.
std::optional<cell_impedance> cell_impedance_at(const cross_section& cs, double f_hz,
                                                int max_cells = 1600);

} // namespace fields
