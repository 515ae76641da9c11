// Conformal mapping of coplanar waveguides with an infinitely thin strip, and the thickness
// correction. The partial capacitances (C. Veyres and V. Fouad Hanna, "Extension of the
// application of conformal mapping techniques to coplanar lines with finite dimensions",
// Int. J. Electronics, vol. 48, no. 1, pp. 47-56, 1980) put a magnetic wall in the plane of
// the strip between the conductors and along every dielectric boundary; each region is then
// mapped exactly onto a parallel-plate capacitor of ratio K(k)/K(k').
//
// Symbols: a = w/2 (half the strip), g the gap, wg the width of each coplanar ground
// (0: semi-infinite), h the substrate.
#pragma once

#include "lines/coplanar/coplanar_moduli.hpp"
#include "numerics/elliptic.hpp"

namespace lines {

// The thickness of the metal: each gap is a slit of width g through a conducting sheet of
// thickness t, whose walls add the excess capacitance of lines/thick_slit.hpp, in air, to
// each half of each slit. Measured against the field solver (tests/validation) Z0 is within
// 2.1 % and eeff within 1.4 % for t/g up to 0.5 where w + 2g <= 2h, with the thin line's own
// error included.

// The static values of the line on its substrate.
struct coplanar_static {
    double z0_ohm;
    double eeff;
    double z_air_ohm; // with the thickness: the inductance is z_air / c0
};

// cpw: C_air = 4ε0 K(k0)/K(k0'), C = C_air + 2ε0(εr − 1) K(k1)/K(k1'):
//     εeff = 1 + (εr − 1)/2 · [K(k1)/K(k1')] / [K(k0)/K(k0')],  Z0 = η0 / (4 √εeff K(k0)/K(k0')).
// With t > 0 both C_air and C gain the two slits' excess 2 ΔC above.
coplanar_static cpw_static(double er, double w, double g, double wg, double h, double t);

// gcpw: the air above and the backed substrate below, C_air = 2ε0 (K(k0)/K(k0') + K(k3)/K(k3')),
// C = 2ε0 (K(k0)/K(k0') + εr K(k3)/K(k3')), where K(k3)/K(k3') is the ratio R of
// backed_finite_ground_ratio (K(k)/K(k') of backed_substrate_modulus for semi-infinite grounds):
//     εeff = C / C_air,  Z0 = η0 / (2 √εeff (K(k0)/K(k0') + K(k3)/K(k3'))).
// With t > 0 both C_air and C gain the two slits' excess 2 ΔC, as on cpw.
coplanar_static gcpw_static(double er, double w, double g, double wg, double h, double t);

} // namespace lines
