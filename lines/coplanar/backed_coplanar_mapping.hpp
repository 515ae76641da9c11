// The substrate of a conductor-backed coplanar line whose coplanar grounds have a finite width,
// in the partial-capacitance picture of lines/cpw_mapping.hpp: the strip [0, a] (half of it,
// by symmetry), the slot [a, b], the coplanar ground [b, c] and beyond c the rest of the
// substrate's top face, with the ground plane at depth h. The top face between the
// conductors and the plane of symmetry are magnetic walls.
//
// The map p = tanh²(πz/2h) of Ghione and Naldi (1987, for the backed line with semi-infinite
// grounds) takes the half slab onto the upper half plane: the plane of symmetry to p < 0,
// the top face to [0, 1), the ground plane to (1, ∞). The coplanar ground [p(b), p(c)] and the
// ground plane [1, ∞) are two electrodes at the same potential, apart by the magnetic wall (p(c),
// 1): a problem of three electrodes, which no single elliptic modulus maps. The complex potential
// is a Schwarz-Christoffel integral of the hyperelliptic kind (T. A. Driscoll and L. N. Trefethen,
// "Schwarz-Christoffel Mapping", Cambridge University Press, 2002: the formula, and its numerical
// evaluation by quadrature graded towards the singular ends),
//     dF/dp = (p − p0) / √(p (p − p(a)) (p − p(b)) (p − p(c)) (p − 1)),
// real on the magnetic walls and imaginary on the electrodes, with its zero p0 on the wall
// (p(c), 1) placed so that the coplanar ground and the plane have one potential:
//     ∫ from p(c) to 1 of dF = 0.
// The capacitance ratio of the region, in the units of K(k)/K(k') of a two-electrode
// mapping, is then the flux leaving the strip over the potential across the slot:
//     R = ∫ from 0 to p(a) of |dF|  /  ∫ from p(a) to p(b) of |dF|.
// It is K(k)/K(k') with k = tanh(πa/2h)/tanh(πb/2h) when the grounds are semi-infinite (the
// wall (p(c), 1) closes and p0 → 1), and the finite-ground coplanar modulus of
// air_modulus(a, g, wg) as h → ∞, which it approaches as 1/ln(h): in two dimensions a far
// plane takes a share of the flux that falls only logarithmically with its distance.
#pragma once

namespace lines {

// R above for the half-width a of the strip, the gap g, the width wg of each coplanar ground
// (0: semi-infinite) and the substrate h. The integrals are computed by Gauss-Legendre rules
// on a mesh graded geometrically towards each end of each interval, in a variable that
// removes the inverse square root of the end, with every difference of the points p formed
// from the dimensions without cancellation: about 1e-14 relative. Where the finite width
// changes R by less than the rounding (wg or g above some 13 h), it is the semi-infinite
// modulus; a strip wider than 200 h/π (about 64 h) is one of that width plus its
// parallel-plate part (a − 100 h/π)/h, exact to double precision there (the plane of
// symmetry's hold on the slot falls as exp(−2πa/h)).
double backed_finite_ground_ratio(double a, double g, double wg, double h);

} // namespace lines
