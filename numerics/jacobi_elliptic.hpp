// Elliptic integrals and functions of real arguments for the conformal mappings of the
// striplines: Carlson's symmetric integrals, the complete integrals built from them, and the
// Jacobi functions sn, cn, dn.
#pragma once

namespace numerics {

// B. C. Carlson, "Numerical computation of real or complex elliptic integrals", Numerical
// Algorithms 10 (1995), pp. 13-26: the duplication algorithms for
//   RF(x, y, z) = ½ ∫₀^∞ dt / √((t+x)(t+y)(t+z))                 (eq. 2.1, algorithm 2.3)
//   RJ(x, y, z, p) = (3/2) ∫₀^∞ dt / ((t+p) √((t+x)(t+y)(t+z)))   (eq. 2.5, algorithm 2.5)
//   RC(x, y) = RF(x, y, y)                                         (eq. 2.4, algorithm 2.2)
// x, y, z ≥ 0 with at most one of them zero, p > 0; relative error below 1e-15.
double carlson_rf(double x, double y, double z);
double carlson_rj(double x, double y, double z, double p);
double carlson_rc(double x, double y);

// A modulus given by k and k' = √(1 − k²) together, each with all its digits: a mapping
// computes both from the geometry, so that k near 1 keeps k' (and the other way round).
struct elliptic_modulus {
    double k;
    double kp;
};

// K(k) = RF(0, k'², 1) (Carlson 1995, eq. 4.1); for k' below 1e-7, where k'² would lose its
// digits in RF, the series K = ln(4/k') + (k'²/4)(ln(4/k') − 1) (M. Abramowitz and I. A.
// Stegun, Handbook of Mathematical Functions, 1964, eq. 17.3.26), exact to double there.
double complete_k(elliptic_modulus m);
// The complete integral of the third kind in the regular form
//   ∫₀^K sn²u / (1 − n sn²u) du = (Π(n, k) − K(k)) / n = RJ(0, k'², 1, 1 − n) / 3
// (Carlson 1995, eq. 4.3), for n < 1.
double complete_third_kind_excess(elliptic_modulus m, double one_minus_n);

struct jacobi_values {
    double sn, cn, dn;
};
// sn, cn, dn of a real argument by the descending Landen transformation (L. M. Milne-Thomson,
// in Abramowitz and Stegun 1964, section 16.12), which takes k'² directly and so keeps its
// accuracy for a modulus near 1.
jacobi_values jacobi_functions(double u, elliptic_modulus m);
// The same with K(k) given, for many arguments of one modulus.
jacobi_values jacobi_functions(double u, elliptic_modulus m, double k_quarter);

} // namespace numerics
