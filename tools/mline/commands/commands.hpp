// The commands over the combinations of a run's inputs.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/inputs/run_inputs.hpp"
#include "engine/run_settings.hpp"
#include "engine/warnings.hpp"
#include "formats/touchstone_run.hpp"
#include "plot/histogram.hpp"
#include "plot/svg_plot.hpp"
#include "tools/mline/files/output_sink.hpp"
#include "tools/mline/output/row_writer.hpp"

namespace mline {

// Writes the rows to the sink; fills plot when settings.plot_keys is not empty. The inputs
// have been checked against their rules (a classic run against what the classic model holds,
// classic_value_refusal). A point that fails gives a row with its error and
// a warning (warn.failed_rows() counts them); the run goes on.
std::optional<run_failure> run_analyze(const run_inputs& in, const run_settings& s,
                                       output_sink& sink, run_warnings& warn, plot_data* plot);
std::optional<run_failure> run_synthesize(const run_inputs& in, const run_settings& s,
                                          output_sink& sink, run_warnings& warn, plot_data* plot);
// With tolerances, Monte Carlo or limits (settings.signoff active): one row per point with
// each key's nominal and spread; limits_broken when a point's yield is below 1. Fills
// histogram, when not null, with the first point's samples of the plan's kept key.
std::optional<run_failure> run_signoff(const run_inputs& in, const run_settings& s, bool synthesis,
                                       output_sink& sink, run_warnings& warn, bool& limits_broken,
                                       histogram_data* histogram);
// sparams: run_sparams of formats/touchstone_run.

// The columns of an analyze or synthesize run, and the quantities its plot may draw.
run_columns columns_of_run(const run_inputs& in, const run_settings& s, bool synthesis);
std::vector<const quantity*> plottable_quantities(const run_settings& s, bool synthesis);

// Checks before anything is written that a plot can be made of the run.
std::optional<run_failure> check_plot_request(const run_inputs& in, const run_settings& s,
                                              bool synthesis);

} // namespace mline
