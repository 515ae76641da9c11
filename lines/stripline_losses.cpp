#include "lines/stripline_losses.hpp"

#include <cmath>

#include "lines/constants.hpp"
#include "lines/losses.hpp"

namespace lines {

double incremental_inductance_loss_np_per_m(double dz_air_dn_ohm_per_m, double z0_ohm,
                                            double rho_ohm_m, const surface_roughness& surface,
                                            double f_hz) {
    if (rho_ohm_m == 0 || f_hz == 0) return 0;
    const double rs = std::sqrt(pi * f_hz * mu0_h_per_m * rho_ohm_m);
    const double kr = roughness_factor(surface, skin_depth_m(rho_ohm_m, f_hz));
    return rs * kr * dz_air_dn_ohm_per_m / (2 * eta0_ohm * z0_ohm);
}

surface_roughness surface_of(const line_spec& s) {
    return {s.roughness, s.roughness_rms_m, s.nodule_radius_m, s.nodule_surface_ratio};
}

double filled_dielectric_loss_np_per_m(double er, double tand, double f_hz) {
    return pi * std::sqrt(er) * tand * f_hz / speed_of_light_m_per_s;
}

} // namespace lines
