// The single microstrip as a solver of the line family: Hammerstad and Jensen's (1980)
// quasi-static values with the strip's thickness (quasi_static.hpp), Kirschning and Jansen's
// (1982, impedance after Jansen and Kirschning 1983) or Hammerstad and Jensen's (1980)
// dispersion (dispersion.hpp), and the conductor loss of Hammerstad and Bekkadal (1975,
// losses.hpp) or Wheeler's (1942) incremental-inductance rule (incremental_inductance.hpp),
// with the filling-factor dielectric loss of Pucel, Massé and Hartwig (1968).
#pragma once

#include <memory>

#include "lines/line_family.hpp"

namespace lines {

// Throws model_error when the cross-section is not a microstrip the models can hold.
std::unique_ptr<line_solver> make_microstrip_solver(const line_section& section,
                                                    const model_options& options);

} // namespace lines
