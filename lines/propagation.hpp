// Propagation along a line and the two-port of a uniform section between real reference
// impedances: the quasi-TEM transmission line of D. M. Pozar, "Microwave Engineering", 4th
// ed., Wiley, 2012 (section 2.1 for the line of R', L', G', C', section 3.8 for a microstrip
// line's propagation through its effective permittivity, Tables 4.1 and 4.2 for the
// section as a two-port).
#pragma once

#include <complex>

#include "lines/line_family.hpp"

namespace lines {

// The quasi-TEM wave of a line of effective permittivity εeff (Pozar, section 3.8):
// β = 2π f sqrt(εeff)/c0 in rad/m at f,
double phase_constant_rad_per_m(double eeff, double f_hz);
// λg = c0/(f sqrt(εeff)); +inf at f = 0,
double guided_wavelength_m(double eeff, double f_hz);
// and the delay per metre sqrt(εeff)/c0, the inverse of the phase velocity.
double delay_s_per_m(double eeff);

struct per_unit_length {
    double r_ohm_per_m, l_h_per_m, g_s_per_m, c_f_per_m;
};

struct two_port {
    std::complex<double> s11, s21, s12, s22;
};
// Section of impedance zc_ohm, attenuation alpha, phase constant beta and length len_m
// between two ports of reference impedance zref_ohm: the ABCD matrix of a line (Pozar,
// Table 4.1: A = D = cosh γl, B = Zc sinh γl, C = sinh γl / Zc) turned into S between equal
// real references (Pozar, Table 4.2):
//   S11 = S22 = (Zc² − Zr²) sinh γl / D,   S21 = S12 = 2 Zc Zr / D,
//   D = 2 Zc Zr cosh γl + (Zc² + Zr²) sinh γl,
// written in e^−γl for a long lossy section, where cosh and sinh would overflow.
two_port line_section_sparams(double zc_ohm, double alpha_np_per_m, double beta_rad_per_m,
                              double len_m, double zref_ohm);

// The section of the telegrapher's line R', L', G', C' at f (Pozar, section 2.1): complex
// Zc = sqrt(Z'/Y') and gamma = sqrt(Z' Y') with Z' = R' + jwL', Y' = G' + jwC', and the
// two-port of Tables 4.1 and 4.2. Written through
// B = Z' len sinh(gamma len)/(gamma len) and C = Y' len sinh(gamma len)/(gamma len), so that
// it holds at f = 0 too, where Zc is unbounded when G' = 0.
two_port line_section_sparams(const per_unit_length& rlgc, double f_hz, double len_m,
                              double zref_ohm);
std::complex<double> complex_impedance_ohm(const per_unit_length& rlgc, double f_hz);

// The matrices of a single line: its values in the first entry.
rlgc_matrices single_line_rlgc(const per_unit_length& p);

// R', L', G', C' of a line of real impedance Zc, effective permittivity εeff and the two
// attenuations: L' = Zc sqrt(εeff)/c0 and C' = sqrt(εeff)/(Zc c0) of the lossless line
// (Zc = sqrt(L'/C'), phase velocity c0/sqrt(εeff)), and R' = 2 Zc αc, G' = 2 αd / Zc from the
// low-loss attenuation α = R'/(2 Zc) + G' Zc/2 (Pozar, section 2.7).
per_unit_length per_unit_length_values(double zc_ohm, double eeff, double alpha_c_np_per_m,
                                       double alpha_d_np_per_m);

// The matrices of a symmetric coupled pair from its even and odd modes, each mode's values
// as a single line's: X11 = X22 = (Xe + Xo)/2 and X12 = (Xe - Xo)/2.
rlgc_matrices coupled_rlgc_from_modes(const mode_values& even, const mode_values& odd);

} // namespace lines
