// Quasi-static even- and odd-mode values of a symmetric pair of coupled microstrips:
// M. Kirschning and R. H. Jansen, "Accurate wide-range design equations for the
// frequency-dependent characteristic of parallel coupled microstrip lines", IEEE Trans.
// Microwave Theory Tech., vol. MTT-32, no. 1, pp. 83-90, Jan. 1984, with the corrections in
// vol. MTT-33, no. 3, p. 288, Mar. 1985 (the static part, in the form reproduced by
// T. C. Edwards and M. B. Steer, "Foundations of Interconnect and Microstrip Design", 3rd ed.,
// Wiley 2000, section 11.3). Every impedance is that of one strip in the mode.
#pragma once

#include "lines/quasi_static.hpp"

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

// The widths (in units of h) that stand for a strip of finite thickness in each mode. The
// single strip's correction Δu of Hammerstad and Jensen (1980) is shared out as R. H. Jansen
// does ("High-speed computation of single and coupled microstrip parameters including
// dispersion, high-order modes, loss and finite strip thickness", IEEE Trans. MTT-26, no. 2,
// pp. 75-82, Feb. 1978): u_even = u + Δu (1 − exp(−0.69 Δu/Δt)/2), u_odd = u_even + Δt with
// Δt = 2 (t/h) / (g εr), the side walls' capacitance across the gap. As in Hammerstad and
// Jensen's single line, the air line takes the correction at εr = 1 (u1) and the line on the
// substrate at εr (ur). t = 0 leaves every width at u.
struct coupled_widths {
    corrected_ratios even;
    corrected_ratios odd;
};
coupled_widths coupled_thickness_widths(double u, double g, double t_over_h, double er);

struct coupled_static_modes {
    quasi_static_line even;
    quasi_static_line odd;
};

// Z_mode = Z_air,mode(ur)/√εeff,mode(ur) and εeff = εeff,mode(ur) (Z_air,mode(u1) /
// Z_air,mode(ur))², the construction of Hammerstad and Jensen's single line; as s → ∞ both
// modes become that single line, and er = 1 gives εeff = 1 in both modes.
coupled_static_modes coupled_quasi_static(double er, double w_m, double h_m, double t_m,
                                          double s_m);

// The stated range of the static equations: 0.1 <= u <= 10, 0.1 <= g <= 10, 1 <= er <= 18.
bool coupled_static_in_range(double u, double g, double er);

} // namespace lines
