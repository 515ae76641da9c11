// The numeric options of the chosen command read as the run's inputs: each parsed as a sweep
// in its unit, checked against its rule, and ordered as written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/inputs/quantity.hpp"
#include "engine/inputs/run_inputs.hpp"
#include "engine/run_settings.hpp"
#include "tools/mline/cli/command_options.hpp"

namespace mline {

// The inputs of command c; warnings about implausible values are added to notes.
std::optional<run_failure> read_inputs(const command_options& options, command_id c,
                                       const length_unit* bare_length, run_inputs& in,
                                       std::vector<std::string>& notes);

// The rows of the run, checked against the cap before anything is computed.
std::optional<run_failure> check_row_count(const run_inputs& in, std::size_t max_rows);

} // namespace mline
