// Static even- and odd-mode capacitances of two equal strips side by side, centred between
// two ground planes, as normalised capacitances C/(ε0 εr) per strip (Z = η0/(√εr · C)).
#pragma once

namespace lines {

struct mode_capacitances {
    double even;
    double odd;
};

// S. B. Cohn, "Shielded coupled-strip transmission line", IRE Trans. Microwave Theory Tech.
// MTT-3 (Oct. 1955), pp. 29-38: the exact conformal mapping of two infinitely thin strips of
// width w, gap s, between planes b apart,
//   Z0e = 30π/√εr · K(ke')/K(ke),  ke = tanh(πw/2b) · tanh(π(w+s)/2b),
//   Z0o = 30π/√εr · K(ko')/K(ko),  ko = tanh(πw/2b) · coth(π(w+s)/2b),
// that is C/(ε0 εr) = 4 K(k)/K(k') for each mode. The complementary moduli are formed from
// 1 − tanh and tanh y − tanh x = sinh(y − x)/(cosh x cosh y) in logarithms, so that they
// keep their digits for wide strips and narrow gaps.
mode_capacitances cohn_coupled_thin_capacitances(double w_m, double s_m, double b_m);

// Cohn's (1955) thick-strip correction of the same paper: the coupling's change of the
// fringing capacitance scales with the fringing capacitance of the thick edge,
//   C_e(t) = C(t) − C'f(t)/C'f(0) · (C(0) − C_e(0)),
//   C_o(t) = C(t) + C'f(t)/C'f(0) · (C_o(0) − C(0)),
// where C(t) is the single strip of thickness t (stripline_capacitance) and C(0), C_e(0),
// C_o(0) the thin-strip values; C'f is the exact fringing capacitance of a semi-infinite
// plate of thickness t centred between the planes (S. B. Cohn, "Problems in strip
// transmission lines", IRE Trans. MTT-3 (March 1955), pp. 119-126):
//   π C'f/ε = 2/(1 − x) · ln(1/(1 − x) + 1) − (1/(1 − x) − 1) · ln(1/(1 − x)² − 1), x = t/b.
// Cohn gives the correction for t/b ≤ 0.1 and s/t ≥ 5; it is exact for t = 0 and tends to
// the single strip as s grows, at every t. Below s/t = 5 it leaves out the odd mode's field
// between the strips' facing walls (Z0o +20 % at s/t = 1.5): the odd mode takes the larger
// of Cohn's value and the thin pair with the exact excess of the slit between the strips
// (lines/thick_slit.hpp, twice per strip, the slit's middle being an electric wall) and half
// the single strip's gain from its thickness (its outer edge). Measured against the field
// solver for s/t from 1 to 40 and t/b up to 0.07, Z0o is within 1.8 % and Z0e within 2.6 %
// for w >= b/4 (7.4 % low at w = b/10, t/b 0.07).
mode_capacitances cohn_coupled_capacitances(double w_m, double s_m, double t_m, double h_m);

// π C'f/ε above, for x = t/b in [0, 1).
double thick_edge_fringing(double t_over_b);

} // namespace lines
