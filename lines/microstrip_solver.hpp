// The single microstrip as a solver of the line family: Hammerstad and Jensen's
// quasi-static values with the strip's thickness, Kirschning and Jansen's (or Hammerstad and
// Jensen's) dispersion, and the conductor and dielectric losses.
#pragma once

#include <memory>

#include "lines/line_family.hpp"

namespace lines {

// Throws model_error when the cross-section is not a microstrip the models can hold.
std::unique_ptr<line_solver> make_microstrip_solver(const line_spec& spec,
                                                    const model_options& options);

} // namespace lines
