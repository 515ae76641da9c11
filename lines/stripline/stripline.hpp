// The stripline as a solver of the line family: a strip of width w and thickness t between
// two ground planes, h_m of dielectric below it and h_above_m above it (centred when they
// are equal; the plane spacing is b = h + t + h_above). The line is TEM in one dielectric:
// εeff = εr at every frequency, and the dispersion option does not apply.
//
// Impedance: stripline_capacitance (stripline_static.hpp): Cohn's (1954) exact mapping
// (centred) or the exact mapping of the offset thin strip, at Wheeler's (1978) effective width
// for t > 0. Losses: Wheeler's (1942) incremental-inductance rule over the strip and both planes
// (stripline_losses.hpp), whatever conductor_loss option is given; dielectric loss with
// filling factor 1.
#pragma once

#include <memory>

#include "lines/line_family.hpp"

namespace lines {

// Throws model_error, naming the option, when the cross-section is not a stripline the model
// can hold: a non-positive --w or --h or --h-above, a negative --t, --t not below both
// --h and --h-above (the thickness correction treats the strip as thinner than its gaps), or
// an offset strip beyond the mapping's double-precision range.
std::unique_ptr<line_solver> make_stripline_solver(const line_section& section,
                                                   const model_options& options);

// The air-line impedance of the model, η0 / (C/ε0): what the solver, the loss rule and
// synthesis use.
double stripline_air_impedance_ohm(double w_m, double t_m, double h_below_m, double h_above_m);

} // namespace lines
