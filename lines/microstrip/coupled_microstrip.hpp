// The symmetric pair of coupled microstrips as a solver of the line family:
// - static even and odd modes of Kirschning and Jansen (1984) with Jansen's (1978) sharing
//   of Hammerstad and Jensen's thickness correction (lines/coupled_microstrip_static.hpp);
// - dispersion of Kirschning and Jansen (1984), or Hammerstad and Jensen's with Getsinger's
//   mode impedances, or none (lines/coupled_microstrip_dispersion.hpp);
// - conductor loss per mode by Wheeler's incremental-inductance rule, every wall of both
//   strips and the ground plane receding, with Hammerstad's roughness factor
//   (lines/incremental_inductance.hpp); dielectric loss per mode from its filling factor.
//
// Conventions: modes[0] is the even mode (both strips at the same voltage), modes[1] the odd
// mode (opposite voltages). A mode impedance is that of one strip in the mode, so that the
// differential impedance is 2·Zo and the common-mode impedance Ze/2. The matrices are per
// unit length of the pair, strip 1 and strip 2 over the ground plane. Per mode,
// L_m = Z_m √εeff_m / c0, C_m = √εeff_m / (c0 Z_m), R_m = 2 Z_m α_c,m and
// G_m = 2 α_d,m / Z_m (values at f), and for each of L, C, R and G
//     X11 = X22 = (X_even + X_odd) / 2,   X12 = (X_even − X_odd) / 2,
// so that C is the Maxwell capacitance matrix (C12 < 0) and L12 > 0.
#pragma once

#include <memory>

#include "lines/line_family.hpp"

namespace lines {

// Throws model_error when the cross-section is not a coupled microstrip the models can
// hold (a dimension not above zero, a strip as thick as the gap).
std::unique_ptr<line_solver> make_coupled_microstrip_solver(const line_section& section,
                                                            const model_options& options);

} // namespace lines
