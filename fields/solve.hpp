// One boundary-element solve of a cross-section on one mesh: the charges of every
// excitation (one signal conductor at 1 V, the others and the grounds at 0 V), with the
// dielectrics and in vacuum, and from them the capacitance matrices.
//
// Unknowns: the total (free plus bound) charge density on each conductor panel and the bound
// charge density on each interface panel, piecewise constant, collocated at panel midpoints
// (Harrington and Wei, "Losses on multiconductor transmission lines in multilayered
// dielectric media", IEEE Trans. MTT-32, 1984, 705-710, and Wei, Harrington, Mautz and
// Sarkar, IEEE Trans. MTT-32, 1984, 439-450). Conductor rows: the potential. Interface rows:
// the continuity of the normal flux, (e1 + e2)/2 s - (e1 - e2) En = 0, with En the principal
// value of the normal field from all charges and the normal from medium 1 into medium 2.
// Without a plane the potential is fixed by the grounds and the total charge is zero.
#pragma once

#include "fields/panels.hpp"

#include <Eigen/Dense>

namespace fields {

struct level_solution {
    discretisation mesh;
    std::vector<int> signals; // conductor index of each signal, in order
    int unknowns = 0;
    Eigen::MatrixXd c_f_per_m;  // Maxwell capacitance matrix with the dielectrics
    Eigen::MatrixXd c0_f_per_m; // in vacuum
    // Per medium (by index of mesh.media), er dC/der where the medium has a loss tangent,
    // an empty matrix where it has none: G = omega sum over media of tand times this (first
    // order in tand), so that the loss tangents' values can change without a new solve.
    std::vector<Eigen::MatrixXd> c_loss_by_medium;
    // Total charge densities (epsilon0 = 1) per excitation: columns are signals.
    Eigen::MatrixXd sigma;  // every panel, with the dielectrics
    Eigen::MatrixXd sigma0; // conductor panels, in vacuum
    // Without a plane: the potential of the charges' far field (volts) per excitation.
    Eigen::RowVectorXd potential_offset;
};

// threads: how many threads fill the matrices (the results are the same for any number).
level_solution solve_level(const cross_section& cs, discretisation mesh, unsigned threads = 1);

} // namespace fields
