// The edge-coupled stripline as a solver of the line family: two equal strips of width w and
// thickness t with the gap s, centred between two ground planes (h_m of dielectric below and
// above each strip; b = 2h + t). TEM in one dielectric: εeff = εr for both modes.
//
// Modes: modes[0] is the even mode (both strips at +V), modes[1] the odd mode (+V, −V); the
// impedances are those of one strip in that mode (z_diff = 2 Z_odd, z_common = Z_even/2).
// Impedances: Cohn (1955), exact for t = 0, with his thick-strip correction
// (coupled_stripline_static.hpp). Losses per mode: Wheeler's incremental-inductance rule
// over both strips and both planes; dielectric loss with filling factor 1.
//
// Per-unit-length matrices (the even and odd modes of a symmetric pair as in D. M. Pozar,
// "Microwave Engineering", 4th ed., Wiley, 2012, section 7.6, and C. R. Paul, "Analysis of
// Multiconductor Transmission Lines", Wiley, 1994), in the telegrapher's equations of the pair
//   dV/dz = −(R + jωL) I,  dI/dz = −(G + jωC) V   (V, I: the two strips' voltages and currents)
// with C the Maxwell capacitance matrix (C12 ≤ 0) and every matrix symmetric with equal
// diagonal: with X_e, X_o the even- and odd-mode values per strip,
//   X11 = X22 = (X_e + X_o)/2,  X12 = (X_e − X_o)/2,
//   L_m = Z_m √εeff_m / c0,  C_m = √εeff_m / (Z_m c0),  R_m = 2 Z_m α_c,m,  G_m = 2 α_d,m / Z_m.
#pragma once

#include <memory>

#include "lines/line_family.hpp"

namespace lines {

// Throws model_error, naming the option, when the cross-section is not a coupled stripline
// the model can hold: the stripline checks, --h-above other than --h (Cohn's mapping is of a
// centred pair), a non-positive --s, or --t not below --s.
std::unique_ptr<line_solver> make_coupled_stripline_solver(const line_section& section,
                                                           const model_options& options);

} // namespace lines
