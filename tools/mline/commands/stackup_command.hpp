// mline analyze --stackup FILE.toml: the field solver on a cross-section from a file, with
// the N x N per-unit-length matrices and the modes, keyed by the conductors' names; --set
// NAME=VALUE gives a parameter of the file a value or a sweep, each point a cross-section.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/signoff/signoff_plan.hpp"
#include "engine/warnings.hpp"
#include "fields/field_solution.hpp"
#include "formats/stackup_file.hpp"
#include "tools/mline/commands/commands.hpp"
#include "tools/mline/files/plot_file.hpp"
#include "tools/mline/output/row_writer.hpp"

namespace mline {

// A parameter swept by --set: its values, in metres for a length.
struct parameter_sweep {
    std::size_t index; // into the model's parameters
    std::string name;
    std::vector<double> values;
    bool length = false;
};

struct stackup_request {
    std::string file;
    std::vector<double> f_hz{0};
    std::vector<std::string> sets;            // "NAME=VALUE" as --set gives them, in their order
    const length_unit* bare_length = nullptr; // --units
    std::vector<std::string> columns;         // --columns: the keys to write, or empty (all)
    std::size_t max_rows = 0;                 // 0: no limit
    output_format format = output_format::table;
    fields::solve_options solver{};
    std::string picture; // --picture FILE.svg, or empty
    // synthesize --stackup: the parameters solved (--solve), one for each target, and the
    // targets in the order given, each a sweep.
    bool synthesis = false;
    std::vector<std::string> solve;
    std::vector<std::pair<input_id, std::vector<double>>> targets;
    // analyze: --tolerance and --limit items over the file's parameters and keys, and the
    // Monte Carlo draw.
    std::vector<std::string> tolerances, limits;
    monte_carlo_plan monte_carlo;
    int png_dpi = default_png_dpi;
};

// The file read and its own cross-section validated; a failure is status 2 with the file's
// line or the part at fault.
std::variant<stackup_model, run_failure> load_stackup_model(const std::string& file);
std::variant<fields::cross_section, run_failure> load_stackup(const std::string& file);

// The --set texts as sweeps of the model's parameters: NAME a parameter of the file, VALUE
// read as a numeric option is (a list or a range), a length with its unit where the file's
// parameter is a length. A failure is status 2.
std::variant<std::vector<parameter_sweep>, run_failure>
read_parameter_sweeps(const std::vector<std::string>& sets, const stackup_model& model,
                      const length_unit* bare_length);

// The output key of a parameter: its name, with "_m" for a length (w_m).
std::string parameter_key(const parameter_sweep& p);

// The rows, one per combination of the set parameters (the first written outermost) and
// frequency (fastest), through the one row writer. A point whose cross-section cannot be
// made or solved is a failed row of warn, showing its parameters; a row without finite
// values likewise.
std::optional<run_failure> run_stackup(const stackup_request& r, output_sink& sink,
                                       run_warnings& warn, bool* limits_broken = nullptr);

} // namespace mline
