// analyze: the model's values (or the classic ones) of every combination of the inputs.
#include "tools/mline/commands.hpp"

#include "tools/mline/classic.hpp"
#include "tools/mline/length_display.hpp"
#include "tools/mline/row_loop.hpp"

namespace mline {

namespace {

// The classic table shows the dialog's own fields where the dialog prints the value.
std::optional<fixed_field> classic_field(std::string_view key, bool synthesis) {
    // The same key can have a field in one command and none in the other: the impedances get
    // nullopt here because this branch returns before the analysis keys are tried.
    if (synthesis) {
        if (key == "w_m") return fixed_field{10, 3};
        if (key == "len_m" || key == "wavelength_m") return fixed_field{10, 5};
        if (key == "z0_error_percent") return fixed_field{10, 2};
        return std::nullopt;
    }
    if (key == "z0_ohm" || key == "z0_static_ohm") return fixed_field{10, 3};
    return std::nullopt;
}

} // namespace

// Builds two lists: records holds the quantities themselves, while table starts from the same ones
// in the same order and gains display-only columns. What is added to table below does not enter
// records.
run_columns columns_of_run(const run_inputs& in, const run_settings& s, bool synthesis) {
    const lines::line_type t = s.line->type;
    const bool classic = s.model == line_model::classic;
    const column_set goal = synthesis ? goal_columns(s.synthesis.goal) : 0;
    run_columns c;
    c.records = quantities_for(t, columns::inputs | columns::results | goal);
    for (const quantity* q : c.records) {
        c.table.push_back({q, classic ? classic_field(q->key, synthesis) : std::nullopt});
        // The classic error columns follow directly after z0_error_ohm, so they appear only if the
        // records contain that key.
        if (classic && synthesis && q->key == "z0_error_ohm")
            for (const quantity* e : quantities_for(t, columns::classic_error))
                c.table.push_back({e, classic_field(e->key, true)});
    }
    // Loss over the length needs a length, given directly or as a phase; the classic model does
    // not get these columns.
    const bool with_length = in.given(input::len) || in.given(input::phase);
    if (!classic && with_length)
        for (const quantity* q : quantities_for(t, columns::length_loss))
            c.table.push_back({q, std::nullopt});
    // Done last, when the columns appended above are already in place.
    if (s.shown_length) show_lengths_in(c, *s.shown_length);
    return c;
}

// Wider than the table: length losses and extras are included whatever the model or inputs. The
// plot check and the collector both use this list, so they agree on which keys exist.
std::vector<const quantity*> plottable_quantities(const run_settings& s, bool synthesis) {
    return quantities_for(s.line->type, columns::inputs | columns::results | columns::length_loss |
                                            columns::extra |
                                            (synthesis ? goal_columns(s.synthesis.goal) : 0));
}

std::optional<run_failure> check_plot_request(const run_inputs& in, const run_settings& s,
                                              bool synthesis) {
    // nullopt means no objection. run_analyze does not make this check itself.
    if (s.plot_keys.empty()) return std::nullopt;
    return check_plot_keys_and_sweeps(in, plottable_quantities(s, synthesis), s.plot_keys);
}

std::optional<run_failure> run_analyze(const run_inputs& in, const run_settings& s,
                                       output_sink& sink, run_warnings& warn, plot_data* plot) {
    const run_columns columns = columns_of_run(in, s, false);
    row_writer out(s.format, columns, sink);
    plot_collector collect(plot, in, plottable_quantities(s, false), s, "Analysis");
    if (s.model == line_model::classic) {
        // The refusal comes before the header, so a refused run returns with no header or row
        // requested.
        if (auto r = classic_value_refusal(in)) return run_failure{r->message, r->status};
    }
    out.header();
    auto make_row = [&](const point& p, solver_cache& cache, run_warnings& w) {
        return analyze_row(s, p, cache, w);
    };
    // The collector is built even without a plot; the flag tells the loop whether one is wanted.
    write_all_rows(in, s, columns, out, sink, warn, collect, plot != nullptr, make_row);
    return std::nullopt;
}

} // namespace mline
