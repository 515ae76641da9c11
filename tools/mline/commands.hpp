// The three commands over the combinations of a run's inputs.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lines/line_family.hpp"
#include "tools/mline/line_types.hpp"
#include "tools/mline/output_sink.hpp"
#include "tools/mline/row_writer.hpp"
#include "tools/mline/run_inputs.hpp"
#include "tools/mline/svg_plot.hpp"
#include "tools/mline/synthesis_goals.hpp"
#include "tools/mline/thread_count.hpp"
#include "tools/mline/touchstone.hpp"
#include "tools/mline/warnings.hpp"

namespace mline {

enum class line_model { hj, classic };

struct run_settings {
    const line_type_entry* line = &line_type_of(lines::line_type::microstrip);
    solver_kind solver = solver_kind::closed;
    lines::model_options options;
    fields::field_options field; // --solver field: what it adds to the cross-section
    line_model model = line_model::hj;
    synthesis_plan synthesis; // synthesize only
    output_format format = output_format::table;
    touchstone_format touchstone = touchstone_format::ri;
    bool mixed_mode = false;            // sparams of a coupled line
    std::vector<std::string> plot_keys; // empty: no plot
    std::string metal;                  // the --metal named, for the plot's title
    std::string substrate;              // the --substrate named, for titles and headers
    lines::roughness_model roughness = lines::roughness_model::hammerstad; // every point's
    bool complex_zc = false;                   // sparams: the complex Zc from R', L', G', C'
    unsigned threads = default_thread_count(); // for a long CSV or JSON run
    // --columns: the keys the table shows, {"all"} for every one; empty: the default view.
    std::vector<std::string> columns;
    // --units: lengths are shown in this unit; null: each in its quantity's own.
    const length_unit* shown_length = nullptr;
};

struct sparams_trace;

// A run that cannot be done as asked: message for standard error and exit status.
struct run_failure {
    std::string message;
    int status;
};

// A refusal of what was typed: its message and status 2.
inline run_failure bad_input(std::string message) {
    return run_failure{std::move(message), 2};
}

// Writes the rows to the sink; fills plot when settings.plot_keys is not empty. The inputs
// have been checked against their rules. A point that fails gives a row with its error and
// a warning (warn.failed_rows() counts them); the run goes on.
std::optional<run_failure> run_analyze(const run_inputs& in, const run_settings& s,
                                       output_sink& sink, run_warnings& warn, plot_data* plot);
std::optional<run_failure> run_synthesize(const run_inputs& in, const run_settings& s,
                                          output_sink& sink, run_warnings& warn, plot_data* plot);
// Fills trace, when not null, with the S-parameters written.
std::optional<run_failure> run_sparams(const run_inputs& in, const run_settings& s,
                                       output_sink& sink, run_warnings& warn, sparams_trace* trace);

// The columns of an analyze or synthesize run, and the quantities its plot may draw.
run_columns columns_of_run(const run_inputs& in, const run_settings& s, bool synthesis);
std::vector<const quantity*> plottable_quantities(const run_settings& s, bool synthesis);

// Checks before anything is written that a plot can be made of the run.
std::optional<run_failure> check_plot_request(const run_inputs& in, const run_settings& s,
                                              bool synthesis);

} // namespace mline
