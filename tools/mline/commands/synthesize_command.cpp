// synthesize: the dimensions for each target, with the line's values there.
#include "tools/mline/commands/commands.hpp"

#include "engine/classic.hpp"
#include "tools/mline/commands/row_loop.hpp"
#include "tools/mline/output/synthesis_progress.hpp"

namespace mline {

std::optional<run_failure> run_synthesize(const run_inputs& in, const run_settings& s,
                                          output_sink& sink, run_warnings& warn, plot_data* plot) {
    const run_columns columns = columns_of_run(in, s, true);
    row_writer out(s.format, columns, sink);
    plot_collector collect(plot, in, plottable_quantities(s, true), s, "Synthesis");
    if (s.model == line_model::classic) {
        if (auto r = classic_value_refusal(in)) return run_failure{r->message, r->status};
    }
    out.header();
    // A single field-solver point may take seconds: its solves show a progress bar on a
    // terminal, cleared before the row is written.
    const bool one_field_point = s.solver == solver_kind::field && in.combination_count() == 1;
    auto make_row = [&](const input_point& p, solver_cache& cache, run_warnings& w) {
        if (!one_field_point) return synthesize_row(s, p, cache, w);
        synthesis_progress progress;
        run_settings with_progress = s;
        with_progress.on_synthesis_solve = [&progress] { progress.solved(); };
        return synthesize_row(with_progress, p, cache, w);
    };
    write_all_rows(in, s, columns, out, sink, warn, collect, plot != nullptr, make_row);
    return std::nullopt;
}

} // namespace mline
