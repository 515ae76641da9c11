// Conductor loss and internal inductance from the current distribution.
//
// In the skin-effect regime the current on every conductor flows in its surface with the
// density of the charge of the vacuum solution for the same (unit current) excitation, and
// R = Rs * integral |Js|^2 over every conductor surface, the planes included (the incremental
// inductance rule in its integral form: Wheeler, "Formulas for the skin effect", Proc. IRE
// 30, 1942, 412-424). From DC up to that regime each conductor is given the surface
// impedance of a metal slab, Zs = (rho/tau) z coth z with z = (1 + j) tau / delta
// (Ramo, Whinnery and Van Duzer, "Fields and Waves in Communication Electronics", 3rd ed.,
// 1994, sec. 5.4), whose depth tau makes the DC limit the conductor's own resistance rho/A:
// tau = A * integral |Js|^2 for a unit current. It tends to Rs (1 + j) when delta << tau,
// and to rho/tau with the internal inductance mu0 tau / 3 of a uniform current at DC.
// Roughness multiplies Zs by the factor of the surface's model (lines/roughness_models.hpp:
// Hammerstad and Bekkadal's 1 + (2/pi) atan(1.4 (Delta/delta)^2), Groiss's or Huray's).
#pragma once

#include "fields/solve.hpp"
#include "lines/roughness_models.hpp"

#include <complex>
#include <vector>

namespace fields {

// One conductor's share of the loss: its surface integrals sum Js_i Js_j over the
// unit-current excitations of the signals, and the slab that stands for its metal.
struct loss_surface {
    Eigen::MatrixXd current_products_per_m; // ns x ns
    double slab_depth_m = 0;
    double rho_ohm_m = 0;
    lines::surface_roughness roughness;
    bool plane = false; // a plane's, not a conductor's
};

std::vector<loss_surface> loss_surfaces(const cross_section& cs, const level_solution& s);

// The skin-effect resistance's shape, which depends on the mesh but not on the metal: the
// products of the unit currents integrated over every thick conductor and every plane,
// lossy or not.
Eigen::MatrixXd current_square_shape(const cross_section& cs, const level_solution& s);

// The largest change between two meshes' loss matrices (the resistance's shape, or the
// loss tangents' capacitance), each entry relative to the geometric mean of its diagonal
// entries; 0 where those vanish (nothing lossy).
double loss_matrix_change(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b);

struct surface_impedance {
    double r_ohm = 0;   // Re Zs
    double l_int_h = 0; // Im Zs / omega
};
surface_impedance slab_surface_impedance(double rho_ohm_m, double depth_m,
                                         const lines::surface_roughness& roughness, double f_hz);

} // namespace fields
