#include "lines/propagation.hpp"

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

namespace {

// Below this attenuation over the section the hyperbolic functions are far from overflowing
// (they do past about 710 Np) and keep their full accuracy for a short section; above it the
// section is written in x = e^-γl, which cannot overflow, and 1 - x² loses no digits.
constexpr double hyperbolic_limit_np = 20;

// e^-γl for Re γl > 0; zero once the attenuation underflows, whatever the phase.
std::complex<double> decayed(std::complex<double> gl) {
    const double decay = std::exp(-gl.real());
    if (decay == 0) return {0, 0};
    return decay * std::polar(1.0, -gl.imag());
}

} // namespace

// D. M. Pozar, Microwave Engineering, 4th ed., Wiley, 2012, Table 4.1 (the ABCD matrix of a
// transmission line: A = D = cosh γl, B = Zc sinh γl, C = sinh γl / Zc) and Table 4.2 (S from
// ABCD between equal real reference impedances).
two_port line_section_sparams(double zc_ohm, double alpha_np_per_m, double beta_rad_per_m,
                              double len_m, double zref_ohm) {
    const double zc = zc_ohm;
    const double zr = zref_ohm;
    const double al = alpha_np_per_m * len_m;
    const double bl = beta_rad_per_m * len_m;
    if (al <= hyperbolic_limit_np) {
        const std::complex<double> gl(al, bl);
        const std::complex<double> ch = std::cosh(gl);
        const std::complex<double> sh = std::sinh(gl);
        const std::complex<double> d = 2 * zc * zr * ch + (zc * zc + zr * zr) * sh;
        const std::complex<double> s11 = (zc * zc - zr * zr) * sh / d;
        const std::complex<double> s21 = 2 * zc * zr / d;
        return {s11, s21, s21, s11};
    }
    // Numerator and denominator divided by e^γl / 2: D = 2 Zc Zr (1 + x²) + (Zc² + Zr²)(1 - x²),
    // S11 = (Zc² - Zr²)(1 - x²) / D, S21 = 4 Zc Zr x / D. Beyond about 745 Np x is zero:
    // S21 = 0 and S11 = (Zc - Zr) / (Zc + Zr).
    const std::complex<double> x = decayed({al, bl});
    const std::complex<double> x2 = x * x;
    const std::complex<double> d = 2 * zc * zr * (1.0 + x2) + (zc * zc + zr * zr) * (1.0 - x2);
    const std::complex<double> s11 = (zc * zc - zr * zr) * (1.0 - x2) / d;
    const std::complex<double> s21 = 4 * zc * zr * x / d;
    return {s11, s21, s21, s11};
}

namespace {

std::complex<double> series_impedance(const per_unit_length& v, double f_hz) {
    return {v.r_ohm_per_m, 2 * pi * f_hz * v.l_h_per_m};
}

std::complex<double> shunt_admittance(const per_unit_length& v, double f_hz) {
    return {v.g_s_per_m, 2 * pi * f_hz * v.c_f_per_m};
}

} // namespace

std::complex<double> complex_impedance_ohm(const per_unit_length& rlgc, double f_hz) {
    return std::sqrt(series_impedance(rlgc, f_hz) / shunt_admittance(rlgc, f_hz));
}

two_port line_section_sparams(const per_unit_length& rlgc, double f_hz, double len_m,
                              double zref_ohm) {
    const std::complex<double> z = series_impedance(rlgc, f_hz) * len_m;
    const std::complex<double> y = shunt_admittance(rlgc, f_hz) * len_m;
    const std::complex<double> gl = std::sqrt(z * y);
    const double zr = zref_ohm;
    if (gl.real() > hyperbolic_limit_np) {
        // As above, divided by e^γl / 2: A becomes 1 + x² and sinh(γl)/γl becomes (1 - x²)/γl.
        const std::complex<double> x = decayed(gl);
        const std::complex<double> x2 = x * x;
        const std::complex<double> shc = (1.0 - x2) / gl;
        const std::complex<double> d = 2.0 * (1.0 + x2) + (z / zr + y * zr) * shc;
        const std::complex<double> s11 = (z / zr - y * zr) * shc / d;
        const std::complex<double> s21 = 4.0 * x / d;
        return {s11, s21, s21, s11};
    }
    // sinh(x)/x, by its series where x is small enough that the quotient loses digits.
    const std::complex<double> shc = std::abs(gl) < 1e-4 ? 1.0 + gl * gl / 6.0 : std::sinh(gl) / gl;
    const std::complex<double> a = std::cosh(gl);
    const std::complex<double> b = z * shc;
    const std::complex<double> c = y * shc;
    // Pozar, Microwave Engineering, 4th ed., Table 4.2: S from ABCD with A = D.
    const std::complex<double> d = 2.0 * a + b / zr + c * zr;
    const std::complex<double> s11 = (b / zr - c * zr) / d;
    const std::complex<double> s21 = 2.0 / d;
    return {s11, s21, s21, s11};
}

per_unit_length per_unit_length_values(double zc_ohm, double eeff, double alpha_c_np_per_m,
                                       double alpha_d_np_per_m) {
    const double root = std::sqrt(eeff);
    return {2 * zc_ohm * alpha_c_np_per_m, zc_ohm * root / speed_of_light_m_per_s,
            2 * alpha_d_np_per_m / zc_ohm, root / (zc_ohm * speed_of_light_m_per_s)};
}

rlgc_matrices single_line_rlgc(const per_unit_length& p) {
    rlgc_matrices m;
    m.r_ohm_per_m.m11 = p.r_ohm_per_m;
    m.l_h_per_m.m11 = p.l_h_per_m;
    m.g_s_per_m.m11 = p.g_s_per_m;
    m.c_f_per_m.m11 = p.c_f_per_m;
    return m;
}

rlgc_matrices coupled_rlgc_from_modes(const mode_values& e, const mode_values& o) {
    const per_unit_length pe =
        per_unit_length_values(e.z0_ohm, e.eeff, e.alpha_c_np_per_m, e.alpha_d_np_per_m);
    const per_unit_length po =
        per_unit_length_values(o.z0_ohm, o.eeff, o.alpha_c_np_per_m, o.alpha_d_np_per_m);
    auto pair = [](double xe, double xo) {
        return sym_matrix2{(xe + xo) / 2, (xe - xo) / 2, (xe + xo) / 2};
    };
    return {pair(pe.r_ohm_per_m, po.r_ohm_per_m), pair(pe.l_h_per_m, po.l_h_per_m),
            pair(pe.g_s_per_m, po.g_s_per_m), pair(pe.c_f_per_m, po.c_f_per_m)};
}

} // namespace lines
