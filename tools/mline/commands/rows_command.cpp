// analyze and synthesize: a row for every combination of the inputs, from the row engine.
#include "tools/mline/commands/commands.hpp"

#include <algorithm>
#include <cmath>

#include "engine/row_stream.hpp"
#include "tools/mline/commands/row_output.hpp"
#include "tools/mline/output/progress_bar.hpp"
#include "tools/mline/output/synthesis_progress.hpp"

namespace mline {

namespace {

// --solver closed,field: every row of each solver in turn, under one header, each with its
// solver; a single point's view shows the solvers' values side by side.
void run_solver_list(row_command command, const run_inputs& in, const run_settings& s,
                     output_sink& sink, run_warnings& warn) {
    const bool synthesis = command == row_command::synthesize;
    const run_columns columns = columns_of_run(in, s, synthesis);
    plot_collector none(nullptr, in, {}, s, "");
    row_output out(s.format, columns, sink, none, false);
    row_writer(s.format, columns, sink).header();
    for (const solver_run& run : s.solver_list) {
        run_settings each = s;
        each.solver = run.solver;
        each.options = run.options;
        each.solver_list.clear();
        const bool one_thread = columns.vertical || (run.solver == solver_kind::closed &&
                                                     s.format == output_format::table);
        stream_rows({in, each, command, one_thread ? 1 : s.threads}, out, warn);
    }
}

std::optional<run_failure> run_rows(row_command command, const run_inputs& in,
                                    const run_settings& s, output_sink& sink, run_warnings& warn,
                                    plot_data* plot) {
    if (s.solver_list.size() > 1) {
        run_solver_list(command, in, s, sink, warn);
        return std::nullopt;
    }
    const bool synthesis = command == row_command::synthesize;
    const run_columns columns = columns_of_run(in, s, synthesis);
    plot_collector collect(plot, in, plottable_quantities(s, synthesis), s,
                           synthesis ? "Synthesis" : "Analysis");
    const bool field = s.solver == solver_kind::field;
    const std::size_t total = in.combination_count();
    // A field-solver point takes long: on a terminal the rows show their progress, and a
    // single synthesis its solves, cleared before the row is written.
    std::optional<progress_bar> bar;
    std::optional<synthesis_progress> solves;
    run_settings with_progress = s;
    std::function<void()> row_done;
    if (field && synthesis && total == 1) {
        solves.emplace();
        with_progress.on_synthesis_solve = [&solves] { solves->solved(); };
        row_done = [&solves] { solves.reset(); };
    } else if (field) {
        bar.emplace(total);
        row_done = [&bar] { bar->advance(); };
        // An analysis foresees its time from its first solve: its cross-sections are solved
        // that many at once on the threads.
        if (!synthesis) {
            const double solves = static_cast<double>(field_solves_of_analysis(in));
            const double at_once = std::clamp<double>(s.threads, 1, solves);
            with_progress.on_field_solve = [&bar, rounds = std::ceil(solves / at_once)](
                                               double seconds) { bar->foresee(seconds * rounds); };
        }
    }
    row_output out(s.format, columns, sink, collect, plot != nullptr, std::move(row_done));
    row_writer(s.format, columns, sink).header();
    // A closed-form table or plot is made on one thread, row by row.
    const bool one_thread = !field && (s.format == output_format::table || plot != nullptr);
    stream_rows({in, with_progress, command, one_thread ? 1 : s.threads}, out, warn);
    return std::nullopt;
}

} // namespace

std::optional<run_failure> check_plot_request(const run_inputs& in, const run_settings& s,
                                              bool synthesis) {
    if (s.plot_keys.empty()) return std::nullopt;
    return check_plot_keys_and_sweeps(in, plottable_quantities(s, synthesis), s.plot_keys);
}

std::optional<run_failure> run_analyze(const run_inputs& in, const run_settings& s,
                                       output_sink& sink, run_warnings& warn, plot_data* plot) {
    return run_rows(row_command::analyze, in, s, sink, warn, plot);
}

std::optional<run_failure> run_synthesize(const run_inputs& in, const run_settings& s,
                                          output_sink& sink, run_warnings& warn, plot_data* plot) {
    return run_rows(row_command::synthesize, in, s, sink, warn, plot);
}

} // namespace mline
