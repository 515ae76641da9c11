// mline analyze --stackup FILE.toml: the field solver on a cross-section from a file, with
// the N x N per-unit-length matrices and the modes, keyed by the conductors' names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/warnings.hpp"
#include "fields/field_solution.hpp"
#include "tools/mline/commands/commands.hpp"
#include "tools/mline/output/row_writer.hpp"

namespace mline {

struct stackup_request {
    std::string file;
    std::vector<double> f_hz{0};
    output_format format = output_format::table;
    fields::solve_options solver{};
    std::string picture; // --picture FILE.svg, or empty
};

// The cross-section of the file, validated; a failure is status 2 with the file's line or
// the part at fault.
std::variant<fields::cross_section, run_failure> load_stackup(const std::string& file);

// The rows, one per frequency, through the one row writer; a row without finite values shows
// its error and is a failed row of warn.
std::optional<run_failure> run_stackup(const stackup_request& r, output_sink& sink,
                                       run_warnings& warn);

} // namespace mline
