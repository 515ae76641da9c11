// Complete elliptic integrals of the first kind for the conformal mappings of coplanar lines.
#pragma once

namespace numerics {

// A modulus given by the logarithms of k² and of k'² = 1 − k². The mappings compute both
// from the geometry without cancellation, so that a modulus near 0 or 1 (a gap that is
// wide or narrow beside the substrate) keeps all its digits, even where k² itself would
// underflow.
struct modulus {
    double ln_k2;
    double ln_kp2;
};

// K(k) by the arithmetic-geometric mean (Abramowitz and Stegun 1964, Handbook of
// Mathematical Functions, eq. 17.6.1 with 17.3.11): K(k) = π / (2 AGM(1, k')).
double elliptic_k(modulus m);

// K(k) / K(k') = AGM(1, k) / AGM(1, k'). Where k² or k'² is below 1e-16 the ratio is the
// asymptotic form (π/2) / ln(4/k) (or its inverse), exact to double precision there
// (Abramowitz and Stegun, eq. 17.3.26).
double elliptic_k_ratio(modulus m);

} // namespace numerics
