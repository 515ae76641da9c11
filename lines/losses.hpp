// Attenuation of a line in nepers per metre, from its quasi-static values.
#pragma once

#include "lines/quasi_static.hpp"
#include "lines/roughness_models.hpp"

namespace lines {

double skin_depth_m(double rho_ohm_m, double f_hz);

// Hammerstad and Bekkadal with Hammerstad's roughness factor; zero for a thin strip
// (t = 0). Assumes t >= 3 skin depths: below that the loss is underestimated.
double conductor_loss_np_per_m(quasi_static_line qs, double w_m, double t_m, double rho_ohm_m,
                               double roughness_rms_m, double f_hz);
// The same with the roughness factor of the surface's model in place of Hammerstad's.
double conductor_loss_np_per_m(quasi_static_line qs, double w_m, double t_m, double rho_ohm_m,
                               const surface_roughness& surface, double f_hz);

// Filling-factor dielectric loss; zero for er = 1.
double dielectric_loss_np_per_m(quasi_static_line qs, double er, double tand, double f_hz);

// The conductor loss formula holds while the strip is at least three skin depths thick.
bool conductor_loss_in_range(double t_m, double rho_ohm_m, double f_hz);

} // namespace lines
