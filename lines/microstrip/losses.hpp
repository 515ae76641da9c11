// Attenuation of a line in nepers per metre, from its quasi-static values.
#pragma once

#include "lines/microstrip/quasi_static.hpp"
#include "lines/roughness_models.hpp"

namespace lines {

// The skin depth of a good conductor of resistivity ρ: δ = sqrt(ρ/(π f μ0)).
double skin_depth_m(double rho_ohm_m, double f_hz);

// The conductor loss of E. Hammerstad and F. Bekkadal, "Microstrip Handbook", ELAB report
// STF44 A74169, University of Trondheim, 1975:
//   αc = Rs/(Z0 W) Ki Kr,   Rs = sqrt(π f μ0 ρ),   Ki = exp(−1.2 (Z0/η0)^0.7),
// Ki the current distribution factor, Kr Hammerstad's roughness factor (roughness_models.hpp).
// Zero for a thin strip (t = 0). Assumes t >= 3 skin depths: below that the loss is
// underestimated.
double conductor_loss_np_per_m(quasi_static_line qs, double w_m, double t_m, double rho_ohm_m,
                               double roughness_rms_m, double f_hz);
// The same with the roughness factor of the surface's model in place of Hammerstad's.
double conductor_loss_np_per_m(quasi_static_line qs, double w_m, double t_m, double rho_ohm_m,
                               const surface_roughness& surface, double f_hz);

// The dielectric loss by the filling factor of the substrate,
//   αd = π f/c0 εr/(εr − 1) (εeff − 1)/sqrt(εeff) tanδ,
// after R. A. Pucel, D. J. Massé and C. P. Hartwig, "Losses in microstrip", IEEE Trans.
// Microwave Theory and Techniques 16(6), pp. 342-350, 1968 (D. M. Pozar, "Microwave
// Engineering", 4th ed., Wiley 2012, section 3.8, writes it with k0 = 2π f/c0). Zero for
// er = 1, where no field lies in a dielectric.
double dielectric_loss_np_per_m(quasi_static_line qs, double er, double tand, double f_hz);

// The conductor loss formula of Hammerstad and Bekkadal holds while the strip is at least
// three skin depths thick.
bool conductor_loss_in_range(double t_m, double rho_ohm_m, double f_hz);

} // namespace lines
