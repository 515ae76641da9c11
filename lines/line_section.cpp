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

// D. M. Pozar, Microwave Engineering, 4th ed., Wiley, 2012, Table 4.2 (the ABCD matrix of a
// transmission line: A = D = cosh γl, B = Zc sinh γl, C = sinh γl / Zc) and the conversion to
// S-parameters between equal real reference impedances.
two_port line_section_sparams(double zc_ohm, double alpha_np_per_m, double beta_rad_per_m,
                              double len_m, double zref_ohm) {
    const double zc = zc_ohm;
    const double zr = zref_ohm;
    const double al = alpha_np_per_m * len_m;
    const double bl = beta_rad_per_m * len_m;
    // Below this attenuation the hyperbolic functions are far from overflowing (they do past
    // about 710 Np) and keep their full accuracy for a short section.
    constexpr double hyperbolic_limit_np = 20;
    if (al <= hyperbolic_limit_np) {
        const std::complex<double> gl(al, bl);
        const std::complex<double> ch = std::cosh(gl);
        const std::complex<double> sh = std::sinh(gl);
        const std::complex<double> d = 2 * zc * zr * ch + (zc * zc + zr * zr) * sh;
        const std::complex<double> s11 = (zc * zc - zr * zr) * sh / d;
        const std::complex<double> s21 = 2 * zc * zr / d;
        return {s11, s21, s21, s11};
    }
    // Numerator and denominator divided by e^γl / 2, in x = e^-γl, which cannot overflow:
    // D = 2 Zc Zr (1 + x²) + (Zc² + Zr²)(1 - x²), S11 = (Zc² - Zr²)(1 - x²) / D,
    // S21 = 4 Zc Zr x / D. Beyond about 745 Np x is zero: S21 = 0 and S11 = (Zc-Zr)/(Zc+Zr).
    const double decay = std::exp(-al);
    const std::complex<double> x =
        decay == 0 ? std::complex<double>(0, 0) : decay * std::polar(1.0, -bl);
    const std::complex<double> x2 = x * x;
    const std::complex<double> d = 2 * zc * zr * (1.0 + x2) + (zc * zc + zr * zr) * (1.0 - x2);
    const std::complex<double> s11 = (zc * zc - zr * zr) * (1.0 - x2) / d;
    const std::complex<double> s21 = 4 * zc * zr * x / d;
    return {s11, s21, s21, s11};
}

per_unit_length per_unit_length_values(double zc_ohm, double eeff, double alpha_c_np_per_m,
                                       double alpha_d_np_per_m) {
    const double root = std::sqrt(eeff);
    return {2 * zc_ohm * alpha_c_np_per_m, zc_ohm * root / speed_of_light_m_per_s,
            2 * alpha_d_np_per_m / zc_ohm, root / (zc_ohm * speed_of_light_m_per_s)};
}

} // namespace lines
