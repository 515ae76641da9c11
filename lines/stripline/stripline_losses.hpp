// Losses of the striplines, whose field lies wholly in the one dielectric between the planes.
#pragma once

#include "lines/line_family.hpp"
#include "lines/roughness_models.hpp"

namespace lines {

// Conductor loss: Wheeler's incremental-inductance rule of incremental_inductance.hpp,
// with every wall of the strip(s) and both planes receding.

// Dielectric loss of a line whose whole field lies in the dielectric (filling factor 1,
// εeff = εr): α_d = π √εr tanδ f / c0, that is G' Zc / 2 of the low-loss line with
// G' = ω C' tanδ and Zc C' = √εr / c0 (D. M. Pozar, "Microwave Engineering", 4th ed., Wiley,
// 2012, section 2.7), or k tanδ / 2 of a TEM wave in the dielectric (section 3.1).
double filled_dielectric_loss_np_per_m(double er, double tand, double f_hz);

} // namespace lines
