// The potential and field of a uniform line charge density on a panel, in a region bounded
// by the planes of the cross-section (in units where epsilon0 = 1).
//
// Free space: G = -ln|r - r'| / (2 pi). One plane: one image. Two planes at y = 0 and
// y = b: the exact Green's function of the strip between them, from the conformal map
// w = exp(pi z / b) onto a half-plane,
//   G = ln[(sinh^2(pi dx/2b) + sin^2(pi (y+y')/2b)) / (sinh^2(pi dx/2b) + sin^2(pi (y-y')/2b))] /
//   (4 pi),
// integrated over near panels as its three nearest logarithmic terms (exactly) plus a smooth
// remainder (by Gauss quadrature).
#pragma once

#include "fields/panels.hpp"

#include <vector>

namespace fields {

// Antiderivative of ln sqrt(t^2 + v^2) in t: the potential of a straight source, and the
// edges of the conductors' current cells.
double log_antiderivative(double t, double v);

// The potential at p of a unit charge density on the panel.
double panel_potential(const panel& src, xy p, const plane_setup& planes, bool self);

// The electric field at p of a unit charge density on the panel; for p on the panel itself
// (self), the principal value (the jump of +-1/2 across it is left to the caller).
xy panel_field(const panel& src, xy p, const plane_setup& planes, bool self);

// The panels as a table for whole rows of the matrix: the normal field of every panel at one
// point, each entry the same, bit for bit, as panel_field gives it, with the far panels
// (most of a row) taken in one pass over the table.
class panel_table {
  public:
    panel_table(const std::vector<panel>& panels, const plane_setup& planes);

    // out[j] = panel_field(panel j, p, planes, j == self) . n for every panel j.
    void normal_field_row(xy p, xy n, int self, double* out) const;

  private:
    const std::vector<panel>& panels_;
    plane_setup planes_;
    // By panel: the middle, the half-offsets of the two Gauss points, the far limit of the
    // squared distance, and the middle's and offsets' heights of the images in the planes.
    std::vector<double> mx_, my_, hx_, hy_, len_, far2_, my_below_, hy_below_, my_above_, hy_above_;
};

} // namespace fields
