// The excess capacitance of a slit through thick metal over the same slit through an
// infinitely thin sheet: the walls of a coplanar line's gaps, and of the gap between the two
// strips of a pair in its odd mode.
#pragma once

namespace lines {

// A slit of width g through a conducting sheet of thickness t, its two sides at two
// potentials, in one medium. Its exact Schwarz-Christoffel map (derived here, the polygon of
// T. A. Driscoll and L. N. Trefethen, "Schwarz-Christoffel Mapping", Cambridge University
// Press, 2002): by symmetry one half, a half-plane over a channel of width g and depth t/2
// closed by a magnetic wall at the sheet's middle, is the image of the upper half ζ-plane
// under dz/dζ = A √((ζ² − 1)/(ζ² − p²)) (the slit's corners at ζ = ±1, the wall between
// ±p), whose sides give
//     g/2 = A E(p),   t/2 = A (K(p') − E(p')),   so   t/g = (K(p') − E(p')) / E(p).
// With the two faces of the sheet as electrodes and the wall, the half-plane's capacitance
// is that of the thin slit of width 2 A p; over the thin slit of width g it has the excess
//     ΔC/ε = (1/π) ln(E(p)/p)
// per half, which tends to t/(2g) + (1 + ln(π/8))/π for a deep slit (the parallel plates of
// the side walls and the mouth) and to zero as t does. The field of the walls is local to
// the slit (it decays over a few g), so that a line whose other dimensions are larger than
// the slit keeps it as it is. thick_slit_excess gives ΔC/ε of both halves, for t/g >= 0.
double thick_slit_excess(double t_over_g);

} // namespace lines
