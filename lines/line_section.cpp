#include "lines/line_section.hpp"

#include <cmath>

#include "lines/constants.hpp"

namespace lines {

double phase_constant_rad_per_m(double eeff, double f_hz) {
    return 2 * pi * f_hz * std::sqrt(eeff) / speed_of_light_m_per_s;
}

double guided_wavelength_m(double eeff, double f_hz) {
    return speed_of_light_m_per_s / (f_hz * std::sqrt(eeff));
}

double delay_s_per_m(double eeff) {
    return std::sqrt(eeff) / speed_of_light_m_per_s;
}

two_port line_section_sparams(double zc_ohm, double alpha_np_per_m, double beta_rad_per_m,
                              double len_m, double zref_ohm) {
    const std::complex<double> gl(alpha_np_per_m * len_m, beta_rad_per_m * len_m);
    const std::complex<double> ch = std::cosh(gl);
    const std::complex<double> sh = std::sinh(gl);
    const double zc = zc_ohm;
    const double zr = zref_ohm;
    const std::complex<double> d = 2 * zc * zr * ch + (zc * zc + zr * zr) * sh;
    const std::complex<double> s11 = (zc * zc - zr * zr) * sh / d;
    const std::complex<double> s21 = 2 * zc * zr / d;
    return {s11, s21, s21, s11};
}

per_unit_length per_unit_length_values(double zc_ohm, double eeff, double alpha_c_np_per_m,
                                       double alpha_d_np_per_m) {
    const double root = std::sqrt(eeff);
    return {2 * zc_ohm * alpha_c_np_per_m, zc_ohm * root / speed_of_light_m_per_s,
            2 * alpha_d_np_per_m / zc_ohm, root / (zc_ohm * speed_of_light_m_per_s)};
}

} // namespace lines
