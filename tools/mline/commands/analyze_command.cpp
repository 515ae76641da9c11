// analyze: the model's values (or the classic ones) of every combination of the inputs.
#include "tools/mline/commands/commands.hpp"

#include "engine/classic.hpp"
#include "tools/mline/commands/row_loop.hpp"

namespace mline {

// Uses the same plottable quantities that run_analyze later hands to its plot collector, so a key
// accepted here is one an analysis can draw. A run without plot keys passes at once.
std::optional<run_failure> check_plot_request(const run_inputs& in, const run_settings& s,
                                              bool synthesis) {
    if (s.plot_keys.empty()) return std::nullopt;
    return check_plot_keys_and_sweeps(in, plottable_quantities(s, synthesis), s.plot_keys);
}

std::optional<run_failure> run_analyze(const run_inputs& in, const run_settings& s,
                                       output_sink& sink, run_warnings& warn, plot_data* plot) {
    const run_columns columns = columns_of_run(in, s, false);
    row_writer out(s.format, columns, sink);
    plot_collector collect(plot, in, plottable_quantities(s, false), s, "Analysis");
    if (s.model == line_model::classic) {
        // Must come before out.header(), so that a refused classic run ends without a header
        // followed by no rows.
        if (auto r = classic_value_refusal(in)) return run_failure{r->message, r->status};
    }
    out.header();
    // The cache and the warnings are parameters, not captures: the row loop supplies them with
    // each point.
    auto make_row = [&](const input_point& p, solver_cache& cache, run_warnings& w) {
        return analyze_row(s, p, cache, w);
    };
    write_all_rows(in, s, columns, out, sink, warn, collect, plot != nullptr, make_row);
    return std::nullopt;
}

} // namespace mline
