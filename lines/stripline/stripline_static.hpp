// Static capacitance of a strip between two parallel ground planes, filled with one
// dielectric, as the normalised capacitance C/(ε0 εr) per unit length (dimensionless); the
// impedance is then Z0 = η0 / (√εr · C/(ε0 εr)) and the line is pure TEM (εeff = εr).
#pragma once

namespace lines {

// S. B. Cohn, "Characteristic impedance of the shielded-strip transmission line", IRE Trans.
// Microwave Theory Tech. MTT-2 (July 1954), pp. 52-57: the exact conformal mapping of an
// infinitely thin strip of width w centred between planes b apart,
//   Z0 = 30π/√εr · K(k')/K(k),  k = tanh(πw/2b), k' = sech(πw/2b),
// that is C/(ε0 εr) = 4 K(k)/K(k').
double cohn_centred_capacitance(double w_m, double b_m);

// The exact conformal mapping of an infinitely thin strip of width w at h_below above the
// lower plane and h_above below the upper plane (derived here; it is Cohn's result when the
// two are equal; the Schwarz-Christoffel formula as in T. A. Driscoll and L. N. Trefethen,
// "Schwarz-Christoffel Mapping", Cambridge University Press, 2002, here for the rectangle
// of the elliptic functions). The right half of the cross-section is a Schwarz-Christoffel
// polygon whose map from the rectangle (−K, K) × (0, K') of a modulus k is
//   dz/du = A (sn u − sn u_C) / (1 − p sn u),
// with the strip on the bottom side, the ground planes on the top and the plane of symmetry
// on the vertical sides, so that C/(ε0 εr) = 4K/K'. The whole charge of a thin strip lies at
// one height, so the lower plane takes the fraction h_above/b of its flux (Green's
// reciprocity); this places the point at infinity of the channel at p = k sn(K(2h/b − 1))
// in closed form. Closing the strip's two faces at the plane of symmetry gives sn u_C, the
// strip's edge, in closed form by the complete integral of the third kind, and the width
// w(k) by incomplete integrals of the first and third kind (Carlson's RF and RJ) and an
// inverse hyperbolic tangent; the modulus for the given width is the root of w(k) = w,
// found on ln(K'/K) by Brent's method, with k and k' from the nome (theta series). Where the
// strip is wider than 12 times the larger gap, the two edges no longer see each other to
// double precision (their interaction decays as exp(−πw/h)) and the wide-strip form
// below is exact. Below that width the mapping's modulus k' = 4 exp(−π C/8) (with
// C = C/(ε0 εr)) leaves double precision past C = 800: a strip more than
// offset_mapping_capacitance_limit times wider than its smaller gap (and narrower than 12
// times the larger) throws model_error. The result agrees with the same integrals evaluated
// in 150-digit arithmetic to a few units of 1e-16.
inline constexpr double offset_mapping_capacitance_limit = 780;
double offset_thin_capacitance(double w_m, double h_below_m, double h_above_m);

// The fringing capacitance of one edge of a semi-infinite thin strip between the planes
// (both faces), from the Schwarz-Christoffel map z = (h_above/π) ln(ζ + 1) +
// (h_below/π) ln(ζ − 1) + const of the three-channel junction:
//   Cf/(ε0 εr) = [ (b/h_above) ln(b/h_below) + (b/h_below) ln(b/h_above) ] / π.
// A wide strip has C/(ε0 εr) = w/h_below + w/h_above + 2 Cf/(ε0 εr) (for a centred strip
// 4w/b + 8 ln 2/π, the wide-strip limit of Cohn's result).
double offset_edge_capacitance(double h_below_m, double h_above_m);

// H. A. Wheeler, "Transmission-line properties of a strip line between parallel planes",
// IEEE Trans. Microwave Theory Tech. MTT-26 (Nov. 1978), pp. 866-876: a strip of thickness
// t between planes b apart has the capacitance of an infinitely thin strip of the wider
// width w' = w + Δw between planes b − t apart (his eqs. for the effective width), with
//   Δw = (b − t) · x/(π(1 − x)) · {1 − ½ ln[(x/(2 − x))² + (0.0796 x/(w/b + 1.1 x))^m]},
//   m = 2 / (1 + (2/3) x/(1 − x)),  x = t/b.
// Wheeler states about 0.5 % for his whole formula; here the thin strip is the exact mapping
// above instead of his approximation of it, so only the thickness correction is approximate.
// Zero for t = 0.
double wheeler_width_increment_m(double w_m, double t_m, double b_m);

// The stripline model of this library: the exact thin strip (centred or offset) at Wheeler's
// effective width, with the gaps h_below and h_above to the planes kept.
double stripline_capacitance(double w_m, double t_m, double h_below_m, double h_above_m);

// The logarithm of 1 − tanh x without cancellation (finite where 1 − tanh x underflows), for
// x ≥ 0.
double log_one_minus_tanh(double x);

// 4 K(k) / K(k') for a modulus given by k and ln k' (k' may underflow for a wide strip:
// K(k) then comes from ln(4/k'), Abramowitz and Stegun 17.3.26).
double capacitance_of_modulus(double k, double ln_kp);

} // namespace lines
