// Propagation along a line and the two-port of a uniform section between real reference
// impedances.
#pragma once

#include <complex>

namespace lines {

// Phase constant in rad/m at f for the effective permittivity there.
double phase_constant_rad_per_m(double eeff, double f_hz);
// c0 / (f sqrt(eeff)); +inf at f = 0.
double guided_wavelength_m(double eeff, double f_hz);
double delay_s_per_m(double eeff);

struct per_unit_length {
    double r_ohm_per_m, l_h_per_m, g_s_per_m, c_f_per_m;
};

struct two_port {
    std::complex<double> s11, s21, s12, s22;
};
// Section of impedance zc_ohm, attenuation alpha, phase constant beta and length len_m
// between two ports of reference impedance zref_ohm.
two_port line_section_sparams(double zc_ohm, double alpha_np_per_m, double beta_rad_per_m,
                              double len_m, double zref_ohm);

// The section of the telegrapher's line R', L', G', C' at f: complex Zc = sqrt(Z'/Y') and
// gamma = sqrt(Z' Y') with Z' = R' + jwL', Y' = G' + jwC'. Written through
// B = Z' len sinh(gamma len)/(gamma len) and C = Y' len sinh(gamma len)/(gamma len), so that
// it holds at f = 0 too, where Zc is unbounded when G' = 0.
two_port line_section_sparams(const per_unit_length& rlgc, double f_hz, double len_m,
                              double zref_ohm);
std::complex<double> complex_impedance_ohm(const per_unit_length& rlgc, double f_hz);

per_unit_length per_unit_length_values(double zc_ohm, double eeff, double alpha_c_np_per_m,
                                       double alpha_d_np_per_m);

} // namespace lines
