// Conductor loss by Wheeler's incremental-inductance rule: the series resistance per unit
// length is R' = (Rs/μ0) ∂L'/∂n, where ∂n is the recession of every conductor wall into its
// metal (strips, coplanar grounds and ground planes alike) (H. A. Wheeler, "Formulas for the
// skin effect", Proc. IRE, vol. 30, pp. 412-424, 1942). With L' = Z_air/c0 for the line
// filled with air, R' = (Rs/η0) ∂Z_air/∂n and α_c = R' / (2 Z0). The rule assumes every
// conductor at least a few skin depths thick; it fails for a strip of zero thickness, whose
// current crowds into its edges without bound, and the models give no conductor loss then.
#pragma once

#include "lines/roughness_models.hpp"

namespace lines {

// √(π f μ0 ρ).
double surface_resistance_ohm(double rho_ohm_m, double f_hz);

// ∂Z_air/∂n by central differences, refined once by Richardson extrapolation (L. F. Richardson
// and J. A. Gaunt, "The deferred approach to the limit", Phil. Trans. R. Soc. London A 226,
// pp. 299-361, 1927), with an error of order step⁴. z_air(n) is the air-line impedance with every
// wall receded by n (n < 0: advanced); step is a small fraction of the smallest dimension.
template <class F>
double recession_derivative_ohm_per_m(F&& z_air, double step_m) {
    const double coarse = (z_air(step_m) - z_air(-step_m)) / (2 * step_m);
    const double half = step_m / 2;
    const double fine = (z_air(half) - z_air(-half)) / (2 * half);
    return (4 * fine - coarse) / 3;
}

// Rs times the roughness factor of the surface's model: the loss of every wall at f; zero
// for a perfect conductor or at zero frequency.
double rough_surface_resistance_ohm(double rho_ohm_m, const surface_roughness& surface,
                                    double f_hz);

// α_c = Rs K ∂Z_air/∂n / (2 η0 Z0) in Np/m, from the rough surface's resistance Rs K and the
// line's (quasi-static) impedance.
double incremental_inductance_loss_np_per_m(double dz_air_dn_ohm_per_m, double z0_ohm,
                                            double rough_rs_ohm);

// The single microstrip: ∂Z_air/∂n of Hammerstad and Jensen's air line with the thickness
// correction, the strip receding on all four sides and the ground plane below it
// (w − 2n, t − 2n, h + 2n). Zero for a thin strip (t = 0).
double microstrip_recession_derivative_ohm_per_m(double w_m, double h_m, double t_m);

} // namespace lines
