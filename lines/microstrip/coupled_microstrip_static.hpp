// Quasi-static even- and odd-mode values of a symmetric pair of coupled microstrips:
// M. Kirschning and R. H. Jansen, "Accurate wide-range design equations for the
// frequency-dependent characteristic of parallel coupled microstrip lines", IEEE Trans.
// Microwave Theory Tech., vol. MTT-32, no. 1, pp. 83-90, Jan. 1984, with the corrections in
// vol. MTT-33, no. 3, p. 288, Mar. 1985 (the static part, in the form reproduced by
// T. C. Edwards and M. B. Steer, "Foundations of Interconnect and Microstrip Design", 3rd ed.,
// Wiley 2000, section 11.3). Every impedance is that of one strip in the mode.
#pragma once

#include "lines/microstrip/quasi_static.hpp"

namespace lines {

// The static effective permittivities of an infinitely thin pair, u = W/h, g = s/h.
double coupled_even_eeff(double u, double g, double er);
double coupled_odd_eeff(double u, double g, double er);

// The mode impedances of the thin pair in air. Kirschning and Jansen write each mode
// impedance as Z_L √(εeff/εeff_mode) / (1 − Z_L √εeff Q/η0), with Z_L and εeff the single
// line's (Hammerstad and Jensen); since Z_L √εeff is the single line's air impedance, the
// mode impedance on the substrate is this air impedance over √εeff_mode.
// Throws model_error where the fitted denominator is not positive (far outside the range).
double coupled_even_air_impedance_ohm(double u, double g);
double coupled_odd_air_impedance_ohm(double u, double g);

// A strip of finite thickness. The single strip's widths of Hammerstad and Jensen (1980),
// u1 for the air line and ur on the substrate, are shared out as R. H. Jansen does
// ("High-speed computation of single and coupled microstrip parameters including dispersion,
// high-order modes, loss and finite strip thickness", IEEE Trans. MTT-26, no. 2, pp. 75-82,
// Feb. 1978): the coupled edges widen less, by the share 1 − exp(−0.69 Δu/Δt)/2 of the
// single strip's widening Δu = ur − u, where Δt = 2 (t/h)/(g εr). Both widths take the same
// share, so that the air line stays the wider one and the thickness lowers εeff in both
// modes as it does on the single line. t = 0 leaves both at u.
corrected_ratios coupled_thickness_widths(double u, double g, double t_over_h, double er);

// Jansen's Δt above is the capacitance of the odd mode's side walls across the gap, written
// as a width on the substrate: each strip's wall of height t faces the electric wall at s/2
// through air, 2ε0 t/s per strip. odd_gap_capacitance is that capacitance in units of ε0,
// the gap capacitance C_gt of the capacitance models of coupled microstrip (K. C. Gupta,
// R. Garg, I. Bahl and P. Bhartia, "Microstrip Lines and Slotlines", 2nd ed., Artech House,
// 1996, ch. 8), and odd_gap_width the width Δt.
double odd_gap_capacitance(double g, double t_over_h);
double odd_gap_width(double g, double t_over_h, double er);

struct coupled_static_modes {
    quasi_static_line even;
    quasi_static_line odd;
};

// Each mode at the widths above in the construction of Hammerstad and Jensen's single line,
// Z_mode = Z_air,mode(ur)/√εeff,mode(ur) and εeff = εeff,mode(ur) (Z_air,mode(u1) /
// Z_air,mode(ur))². The odd mode's capacitances on the substrate and in air then both take
// the gap capacitance 2ε0 t/s, the capacitance that Jansen's Δt stands for: Z = η0/√(c c_air)
// and εeff = c/c_air (in units of ε0). Added as a width, as Jansen writes it, the air line
// takes it at εr = 1 as 2t/s, which the fitted air impedance of a narrow strip turns into
// several times the wall's capacitance, and the construction above then puts the odd mode's
// εeff far below what a field solution gives (37 % at w = s = 0.2 h, t = 0.07 h, εr = 9.8). As s →
// ∞ both modes become the single line, and er = 1 gives εeff = 1 in both modes.
coupled_static_modes coupled_quasi_static(double er, double w_m, double h_m, double t_m,
                                          double s_m);

// The stated range of the static equations: 0.1 <= u <= 10, 0.1 <= g <= 10, 1 <= er <= 18.
bool coupled_static_in_range(double u, double g, double er);

} // namespace lines
