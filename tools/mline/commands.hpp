// The three commands over the combinations of a run's inputs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lines/line_analysis.hpp"
#include "tools/mline/output_sink.hpp"
#include "tools/mline/row_writer.hpp"
#include "tools/mline/run_inputs.hpp"
#include "tools/mline/svg_plot.hpp"
#include "tools/mline/touchstone.hpp"
#include "tools/mline/warnings.hpp"

namespace mline {

enum class line_model { hj, classic };

struct run_settings {
    lines::dispersion_model dispersion = lines::dispersion_model::kirschning_jansen;
    line_model model = line_model::hj;
    output_format format = output_format::table;
    touchstone_format touchstone = touchstone_format::ri;
    std::vector<std::string> plot_keys; // empty: no plot
    std::string metal;                  // the --metal named, for the plot's title
    bool complex_zc = false;            // sparams: the complex Zc from R', L', G', C'
};

struct sparams_trace;

// A run that cannot be done as asked: message for standard error and exit status.
struct run_failure {
    std::string message;
    int status;
};

// Writes the rows to the sink; fills plot when settings.plot_keys is not empty. The inputs
// have been checked against their rules.
std::optional<run_failure> run_analyze(const run_inputs& in, const run_settings& s,
                                       output_sink& sink, run_warnings& warn, plot_data* plot);
std::optional<run_failure> run_synthesize(const run_inputs& in, const run_settings& s,
                                          output_sink& sink, run_warnings& warn, plot_data* plot);
// Fills trace, when not null, with the S-parameters written.
std::optional<run_failure> run_sparams(const run_inputs& in, const run_settings& s,
                                       output_sink& sink, run_warnings& warn, sparams_trace* trace);

// Checks before anything is written that a plot can be made of the run.
std::optional<run_failure> check_plot_request(const run_inputs& in, const run_settings& s,
                                              bool synthesis);

} // namespace mline
