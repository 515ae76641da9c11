/*
 * Computes dielectric attenuation proportional to frequency: er 4 and tand 0.02 at 1 GHz give
 * about 0.42 Np/m.
 */
#include "lines/stripline/stripline_losses.hpp"

#include <cmath>

#include "lines/constants.hpp"

namespace lines {

double filled_dielectric_loss_np_per_m(double er, double tand, double f_hz) {
    return pi * std::sqrt(er) * tand * f_hz / speed_of_light_m_per_s;
}

} // namespace lines
