// What a Touchstone file of sparams says of itself: every input that shaped its numbers
// (the line type and geometry, the materials, the roughness model with its parameters, what
// the field solver adds to the cross-section) and every model (the solver with its accuracy
// and reached estimate, dispersion, conductor and dielectric loss, the dielectric model with
// its reference frequency), so that two files made differently never share a header.
#pragma once

#include "engine/run_settings.hpp"
#include "formats/touchstone_header.hpp"
#include "lines/line_family.hpp"

namespace mline {

// The version the file is written in: the one asked for, else 2.0 for mixed-mode data and
// 1.1 for the rest.
touchstone_version written_version(const run_settings& s);

touchstone_facts touchstone_facts_of(const run_inputs& in, const run_settings& s,
                                     const input_point& p, const lines::line_section& g,
                                     const lines::line_solver* solver);

} // namespace mline
