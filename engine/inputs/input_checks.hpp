// Checks of a run's inputs that involve several options: an electrical length given as
// --len, the frequency that --phase needs, and the surface that --roughness reads. Each
// error is bad input (status 2).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/inputs/run_inputs.hpp"
#include "lines/roughness_models.hpp"

namespace mline {

// Whether a --len text is an angle ("90deg", "1.5rad"): the electrical length, --phase.
bool is_angle_text(const std::string& text);

// --len 90deg becomes --phase 90deg, in --len's place among the swept options.
std::optional<std::string> length_as_phase(run_inputs& in, bool sparams);

// --phase needs --f, above zero at every point.
std::optional<std::string> check_phase(const run_inputs& in);

// The surface that the roughness model reads must be given; what it does not read is said
// in notes.
std::optional<std::string> check_roughness(lines::roughness_model model, const run_inputs& in,
                                           std::vector<std::string>& notes);

} // namespace mline
