// The elliptic moduli of the coplanar lines' regions, in the partial-capacitance picture of
// lines/coplanar/cpw_mapping.hpp (symbols: a = w/2, g the gap, wg the width of each coplanar
// ground, 0 semi-infinite; h the substrate). Each modulus is held as ln k² and ln k'², so
// that neither cancels nor underflows.
#pragma once

#include "numerics/elliptic.hpp"

namespace lines {

// The modulus of two electrodes on the real axis of a half plane, the strip [0, p(a)] and
// the ground [p(b), p(c)] (magnetic wall elsewhere), for the point map p: k² is the cross
// ratio p(a) (p(c) − p(b)) / (p(b) (p(c) − p(a))) and the capacitance of the half plane is
// ε K(k)/K(k'). C. P. Wen, "Coplanar waveguide: a surface strip transmission line suitable
// for nonreciprocal gyromagnetic device applications", IEEE Trans. MTT-17, no. 12,
// pp. 1087-1090, 1969, for semi-infinite grounds
// in air, p(x) = x²: k = a/b; G. Ghione and C. U. Naldi, "Coplanar waveguides for MMIC
// applications: effect of upper shielding, conductor backing, finite-extent ground planes,
// and line-to-line coupling", IEEE Trans. MTT-35, no. 3, pp. 260-267, 1987, for finite grounds
// (their k with c = b + wg) and for a substrate of thickness h with a magnetic wall below it,
// p(x) = sinh²(πx/2h) (also G. Ghione and C. Naldi, "Analytical formulas for coplanar lines
// in hybrid and monolithic MICs", Electronics Letters, vol. 20, no. 4, pp. 179-181, 1984).
// Each function takes the gap and ground widths themselves, so that no difference of nearby
// numbers is formed.
numerics::modulus air_modulus(double a, double g, double wg);
numerics::modulus substrate_modulus(double a, double g, double wg, double h);

// The substrate under a conductor-backed line (a ground plane at depth h, semi-infinite
// coplanar grounds): p(x) = tanh²(πx/2h), k = tanh(πa/2h) / tanh(πb/2h) (Ghione and Naldi
// 1987). With finite coplanar grounds the substrate region holds three electrodes (strip,
// coplanar ground, ground plane), which no single modulus maps: that is
// backed_finite_ground_ratio (lines/backed_coplanar_mapping.hpp), which tends to this one as
// the grounds widen.
numerics::modulus backed_substrate_modulus(double a, double g, double h);

} // namespace lines
