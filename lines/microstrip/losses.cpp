/*
 * Computes conductor and dielectric attenuation from the quasi-static line values, with the skin
 * depth feeding both the roughness factor and the thickness check.
 */
#include "lines/microstrip/losses.hpp"

#include <cmath>

#include "lines/constants.hpp"

namespace lines {

// Divides by the frequency, so callers handle f = 0 first. For 1.7e-8 ohm m at 1 GHz it gives
// about 2.1 µm, and the range check then asks for a strip of at least 6.2 µm.
double skin_depth_m(double rho_ohm_m, double f_hz) {
    return std::sqrt(rho_ohm_m / (pi * f_hz * mu0_h_per_m));
}

double conductor_loss_np_per_m(quasi_static_line qs, double w_m, double t_m, double rho_ohm_m,
                               double roughness_rms_m, double f_hz) {
    return conductor_loss_np_per_m(qs, w_m, t_m, rho_ohm_m,
                                   surface_roughness{.rms_m = roughness_rms_m}, f_hz);
}

double conductor_loss_np_per_m(quasi_static_line qs, double w_m, double t_m, double rho_ohm_m,
                               const surface_roughness& surface, double f_hz) {
    // The negated comparison also sends a NaN thickness to zero loss.
    if (!(t_m > 0) || rho_ohm_m == 0 || f_hz == 0) return 0;
    const double delta = skin_depth_m(rho_ohm_m, f_hz);
    const double rs = std::sqrt(pi * f_hz * mu0_h_per_m * rho_ohm_m);
    const double ki = std::exp(-1.2 * std::pow(qs.z0_ohm / eta0_ohm, 0.7));
    return rs / (qs.z0_ohm * w_m) * ki * roughness_factor(surface, delta);
}

double dielectric_loss_np_per_m(quasi_static_line qs, double er, double tand, double f_hz) {
    // Avoids the division by er - 1 = 0.
    if (er == 1) return 0;
    return pi * er / (er - 1) * (qs.eeff - 1) / std::sqrt(qs.eeff) * tand * f_hz /
           speed_of_light_m_per_s;
}

bool conductor_loss_in_range(double t_m, double rho_ohm_m, double f_hz) {
    return f_hz == 0 || t_m >= 3 * skin_depth_m(rho_ohm_m, f_hz);
}

} // namespace lines
