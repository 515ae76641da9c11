/*
 * Turns the growth of a line's air-filled impedance under wall recession into conductor loss: the
 * derivative and the rough surface resistance are computed separately, then combined with Z0.
 */
#include "lines/incremental_inductance.hpp"

#include <algorithm>
#include <cmath>

#include "lines/constants.hpp"
#include "lines/microstrip/losses.hpp"
#include "lines/microstrip/quasi_static.hpp"

namespace lines {

double surface_resistance_ohm(double rho_ohm_m, double f_hz) {
    return std::sqrt(pi * f_hz * mu0_h_per_m * rho_ohm_m);
}

double rough_surface_resistance_ohm(double rho_ohm_m, const surface_roughness& surface,
                                    double f_hz) {
    // Negated comparisons make a NaN return 0 too.
    if (!(rho_ohm_m > 0) || !(f_hz > 0)) return 0;
    return surface_resistance_ohm(rho_ohm_m, f_hz) *
           roughness_factor(surface, skin_depth_m(rho_ohm_m, f_hz));
}

double incremental_inductance_loss_np_per_m(double dz_air_dn_ohm_per_m, double z0_ohm,
                                            double rough_rs_ohm) {
    return rough_rs_ohm * dz_air_dn_ohm_per_m / (2 * eta0_ohm * z0_ohm);
}

double microstrip_recession_derivative_ohm_per_m(double w_m, double h_m, double t_m) {
    // Zero thickness would give a zero step, and so 0/0 in the difference quotient.
    if (!(t_m > 0)) return 0;
    auto z_air = [&](double n) {
        const double h = h_m + 2 * n;
        const double u1 = thickness_corrected_ratios((w_m - 2 * n) / h, (t_m - 2 * n) / h, 1).u1;
        return air_impedance_ohm(u1);
    };
    // With t the smallest dimension at 35 µm, the step is 35 nm and t − 2n stays positive, 34.93
    // µm.
    return recession_derivative_ohm_per_m(z_air, 1e-3 * std::min({w_m, h_m, t_m}));
}

} // namespace lines
