/*
 * Packs a line's roughness fields into one surface value and computes a dielectric loss that grows
 * linearly with frequency and tand.
 */
#include "lines/stripline_losses.hpp"

#include <cmath>

#include "lines/constants.hpp"

namespace lines {

surface_roughness surface_of(const line_spec& s) {
    return {s.roughness, s.roughness_rms_m, s.nodule_radius_m, s.nodule_surface_ratio};
}

double filled_dielectric_loss_np_per_m(double er, double tand, double f_hz) {
    return pi * std::sqrt(er) * tand * f_hz / speed_of_light_m_per_s;
}

} // namespace lines
