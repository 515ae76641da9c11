// --tolerance, --monte-carlo, --seed, --distribution and --limit read into the run's sign-off
// plan and checked against the run (its line, solver and keys) before anything is written.
#pragma once

#include <optional>

#include "engine/inputs/run_inputs.hpp"
#include "engine/run_settings.hpp"
#include "engine/signoff/signoff_plan.hpp"
#include "tools/mline/cli/command_options.hpp"

namespace mline {

// Into s.signoff, once the line, the solver, the synthesis plan and the plot keys are set.
std::optional<run_failure> read_signoff(const command_options& options, const run_inputs& in,
                                        bool synthesis, const length_unit* bare_length,
                                        run_settings& s);

// One --limit item: "KEY=LO:HI" with either end left open, or "KEY=C+-D" and "KEY=C+-D%"
// about C; bare numbers in the key's SI unit. The key is not checked here.
std::optional<run_failure> read_limit(const std::string& item, key_limit& l);

} // namespace mline
