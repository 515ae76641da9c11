// Losses of the striplines, whose field lies wholly in the one dielectric between the planes.
#pragma once

#include "lines/line_family.hpp"
#include "lines/roughness_models.hpp"

namespace lines {

// ∂Z_air/∂n of Wheeler's incremental-inductance rule (H. A. Wheeler, "Formulas for the skin
// effect", Proc. IRE 30 (Sept. 1942), pp. 412-424, the incremental-inductance rule):
// z_air(n) is the air-line impedance with every conductor surface receded by n into its
// metal (n < 0: advanced). Central differences at n = ±step and ±step/2, combined by one
// Richardson step (error of order step⁴).
template <class F>
double recession_derivative_ohm_per_m(F&& z_air, double step_m) {
    const double coarse = (z_air(step_m) - z_air(-step_m)) / (2 * step_m);
    const double half = step_m / 2;
    const double fine = (z_air(half) - z_air(-half)) / (2 * half);
    return (4 * fine - coarse) / 3;
}

// The series resistance per unit length is R' = (Rs/μ0) ∂L'/∂n = (Rs/η0) ∂Z_air/∂n, so
//   α_c = Rs K ∂Z_air/∂n / (2 η0 Z0)
// with the surface resistance Rs = √(π f μ0 ρ) of every wall and the roughness factor K of
// the surface's model (roughness_models.hpp), as for microstrip. Zero for a perfect
// conductor or at f = 0.
double incremental_inductance_loss_np_per_m(double dz_air_dn_ohm_per_m, double z0_ohm,
                                            double rho_ohm_m, const surface_roughness& surface,
                                            double f_hz);

// The surface that a cross-section's roughness fields describe.
surface_roughness surface_of(const line_spec& spec);

// Dielectric loss of a line whose whole field lies in the dielectric (filling factor 1,
// εeff = εr): α_d = π √εr tanδ f / c0.
double filled_dielectric_loss_np_per_m(double er, double tand, double f_hz);

} // namespace lines
