// What a sign-off plan may name in a line's run and what it makes: the inputs a tolerance may
// be put on, the checks of the plan against the run before it starts, the keys it
// summarizes and the cases of each point.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/quantities.hpp"
#include "engine/run_settings.hpp"
#include "engine/signoff/signoff_plan.hpp"

namespace mline {

// The inputs of the run that a tolerance may be put on: the line's geometry and materials,
// the frequency and length, and with the field solver what it adds.
std::vector<input_id> tolerable_inputs(const run_settings& s);

// Why the plan does not fit the run, in braces ("{tolerance} s: ..."), or nothing: a name
// that is no tolerable input of the line, a name given twice, too many names, a box whose
// corners break an input's rule at a point of the run (a synthesis' solved dimensions are
// checked as they are found), bounds that do not hold a point's nominal.
std::optional<std::string> check_signoff(const run_inputs& in, const run_settings& s,
                                         bool synthesis, const signoff_plan& plan);

// The keys a sign-off summarizes for a run whose records are given: the results (not the
// inputs, targets or residuals), the toleranced inputs, and every limited key.
std::vector<const quantity*> signoff_keys(const std::vector<const quantity*>& records,
                                          const signoff_plan& plan);

// The cases of each point (1 without tolerances).
std::size_t cases_per_point(const signoff_plan& plan);

} // namespace mline
