// The charge density near a conductor's corners, for the integral of its square.
//
// The current on the conductors is that of the vacuum solution (the magnetic field does not
// see the dielectrics), and near a corner of a perfect conductor whose field side spans the
// angle beta its density goes as s^a, with s the distance from the corner and
// a = pi / beta - 1: -1/3 at a right-angled corner (Meixner, "The behavior of
// electromagnetic fields at edges", IEEE Trans. AP-20, 1972, 442-446).
//
// A piecewise-constant charge holds each panel's mean density; the square's integral over a
// panel next to a corner exceeds the square of the mean times the length by a factor that
// does not fall as the panel shrinks (4/3 on the panel at a right-angled corner), so the
// surface loss would converge from below as the cube root of the panel size. The panel at
// each corner is given the factor of the power law on it instead (the others, on which the
// density is smooth at their scale, keep 1).
#pragma once

#include "fields/cross_section.hpp"
#include "fields/panels.hpp"

#include <vector>

namespace fields {

// For every conductor panel of the mesh, the ratio of the integral of the square of the
// density over the panel to the square of its mean times its length: under the power laws
// of the corners of its face for a panel at a corner, 1 for the others and for the faces of
// zero-thickness strips.
std::vector<double> square_factors(const cross_section& cs, const discretisation& m);

} // namespace fields
