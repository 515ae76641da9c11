/*
 * Chooses the quantities that a run writes and their order. run_keys gathers the sets of columns
 * that the settings call for; columns_of_run takes them as the records and fills a column_builder
 * in one of four ways: all keys, the chosen keys, the vertical view of a single point, or the
 * short table of a sweep. The builder drops null and repeated quantities, so a quantity may be
 * offered more than once and keeps its first place. Chosen keys have to pass check_columns_request
 * beforehand, because columns_of_run drops an unknown name without a word.
 */
#include "tools/mline/output/table_view.hpp"

#include <algorithm>

#include "engine/inputs/suggest.hpp"

namespace mline {

namespace {

// The classic table shows the dialog's own fields where the dialog prints the value.
std::optional<fixed_field> classic_field(std::string_view key, bool synthesis) {
    // A key without a field here gets nullopt, and its cells then show six digits.
    if (synthesis) {
        if (key == "w_m") return fixed_field{10, 3};
        if (key == "len_m" || key == "wavelength_m") return fixed_field{10, 5};
        if (key == "z0_error_percent") return fixed_field{10, 2};
        return std::nullopt;
    }
    if (key == "z0_ohm" || key == "z0_static_ohm") return fixed_field{10, 3};
    return std::nullopt;
}

bool is_input(const quantity& q) {
    return q.source == quantity_source::input || q.source == quantity_source::target;
}

// --phase (or --len 90deg) gives the length in analyze and synthesize alike.
bool with_length(const run_inputs& in) {
    return in.given(input_id::len) || in.given(input_id::phase);
}

// The classic model has no loss: its views leave the losses out.
bool is_loss(const quantity& q) {
    // The key's prefix also catches losses whose source is neither of the two.
    return q.source == quantity_source::conductor_loss ||
           q.source == quantity_source::dielectric_loss || q.key.starts_with("loss");
}

// The quantity of an input that the line type has, or null.
const quantity* quantity_of(input_id i, lines::line_type t) {
    // Null is a normal answer here, which column_builder::add ignores.
    const quantity* q = find_quantity(traits_of(i).column);
    return q && q->applies_to(t) ? q : nullptr;
}

// Collects the table's columns in the order of the calls to add. It refers to the settings and
// must not outlive them.
struct column_builder {
    const run_settings& s;
    bool synthesis;
    std::vector<table_column> columns;

    bool has(const quantity* q) const {
        return std::any_of(columns.begin(), columns.end(),
                           [&](const table_column& c) { return c.q == q; });
    }
    void add(const quantity* q, bool group_start = false) {
        if (!q || has(q)) return;
        const bool classic = s.model == line_model::classic;
        // The first column never starts a group, so the flag asks for a blank line only between
        // columns.
        columns.push_back({q, classic ? classic_field(q->key, synthesis) : std::nullopt,
                           shown(*q, view_units_of(s)), group_start && !columns.empty()});
    }
};

std::size_t width_of(const std::vector<table_column>& columns) {
    std::size_t w = 0;
    for (const table_column& c : columns)
        w += (w ? 2 : 0) + std::max(min_table_cell_width, c.shown.heading().size());
    return w;
}

// The inputs that synthesis solves: dimensions, and the length for --phase.
std::vector<const quantity*> solved_inputs(const run_settings& s, const run_inputs& in,
                                           bool synthesis) {
    std::vector<const quantity*> solved;
    if (!synthesis) return solved;
    // Follows the order of the input ids, not the order in which the inputs were typed.
    for (std::size_t i = 0; i < input_count; ++i)
        if (has(s.synthesis.solves, static_cast<input_id>(i)))
            if (const quantity* q = quantity_of(static_cast<input_id>(i), s.line->type))
                solved.push_back(q);
    // May push null when the line type has no length; add drops it.
    if (in.given(input_id::phase)) solved.push_back(quantity_of(input_id::len, s.line->type));
    return solved;
}

// The swept inputs, what synthesis solved, then the main results while they fit.
void sweep_columns(column_builder& b, const run_inputs& in, lines::line_type t) {
    // An input with a single value is the same in each row and gets no column.
    for (input_id i : in.order)
        if (in.values_of(i).size() > 1) b.add(quantity_of(i, t));
    const std::size_t inputs = b.columns.size();
    for (const quantity* q : solved_inputs(b.s, in, b.synthesis))
        b.add(q);
    const bool classic = b.s.model == line_model::classic;
    // The order of the sets is the order of the columns, and so decides what is cut first below.
    std::vector<column_set> sets = {columns::main};
    if (b.synthesis && classic) sets.push_back(columns::classic_error);
    if (with_length(in)) sets.push_back(columns::main_with_length);
    for (column_set set : sets)
        for (const quantity* q : quantities_for(t, set))
            if (!(classic && is_loss(*q))) b.add(q);
    // A solver list's column comes first: "closed" and its gap.
    const std::size_t solver_w = b.s.solver_list.size() > 1 ? 8 : 0;
    // Cuts from the end, so results go before what synthesis solved. The swept inputs and one more
    // column stay however wide they are: with 2 swept inputs at least 3 columns remain, and with
    // none at least 2.
    while (b.columns.size() > std::max<std::size_t>(inputs, 1) + 1 &&
           width_of(b.columns) + solver_w > sweep_table_width)
        b.columns.pop_back();
}

// One point: its inputs, then what synthesis solved and every result.
void vertical_rows(column_builder& b, const run_inputs& in) {
    const bool length = with_length(in);
    const bool classic = b.s.model == line_model::classic;
    const std::vector<const quantity*> keys = run_keys(b.s, b.synthesis);
    const std::vector<const quantity*> solved = solved_inputs(b.s, in, b.synthesis);
    const auto is_solved = [&](const quantity* q) {
        return std::find(solved.begin(), solved.end(), q) != solved.end();
    };
    // Quantities that depend on a length appear only when a length or a phase was given, and
    // losses never for the classic model.
    const auto shown_here = [&](const quantity* q) {
        const bool over_length =
            (q->sets & (columns::length_loss | columns::main_with_length)) != 0;
        return (length || !over_length) && !(classic && is_loss(*q));
    };
    for (const quantity* q : keys)
        if (is_input(*q) && !is_solved(q) && shown_here(q)) b.add(q);
    // The blank line goes before the first solved input or, when nothing was solved, before the
    // first result. Results that follow solved inputs belong to the same group.
    bool first = true;
    for (const quantity* q : solved) {
        b.add(q, first);
        first = false;
    }
    for (const quantity* q : keys) {
        if (is_input(*q) || !shown_here(q)) continue;
        b.add(q, first);
        first = false;
    }
}

} // namespace

// The sets are bit flags, and each optional part of the field settings brings in its own. A set
// added here both becomes nameable in --columns and enters the default CSV and JSON records.
std::vector<const quantity*> run_keys(const run_settings& s, bool synthesis) {
    column_set sets = columns::inputs | columns::results | columns::length_loss | columns::extra;
    if (synthesis) sets |= goal_columns(s.synthesis);
    if (synthesis && s.model == line_model::classic) sets |= columns::classic_error;
    if (s.solver == solver_kind::field) sets |= columns::field_solver;
    if (s.field.mask) sets |= columns::mask_layer;
    if (s.field.cover) sets |= columns::cover_layer;
    if (s.field.top_width_m) sets |= columns::top_width;
    if (s.field.etch_angle_deg) sets |= columns::etch_angle;
    if (s.field.enclosure_m) sets |= columns::enclosure;
    return quantities_for(s.line->type, sets);
}

std::vector<const quantity*> plottable_quantities(const run_settings& s, bool synthesis) {
    return run_keys(s, synthesis);
}

std::optional<run_failure> check_run_key(std::string_view option, const std::string& k,
                                         std::span<const quantity* const> keys,
                                         std::string_view also_known) {
    if (std::any_of(keys.begin(), keys.end(), [&](const quantity* q) { return q->key == k; }))
        return std::nullopt;
    const std::string named(option);
    // A key that exists but that this run lacks gets a hint about the solver instead of the list
    // of keys.
    if (const quantity* q = find_quantity(k); q && (q->sets & columns::field_solver) != 0)
        return run_failure{named + " " + k + ": needs --solver field", 2};
    // The same keys are gathered twice: as one text for the message and as a list for did_you_mean
    // to compare with.
    std::string known;
    std::vector<std::string> names;
    for (const quantity* q : keys) {
        known += (known.empty() ? "" : ", ") + std::string(q->key);
        names.emplace_back(q->key);
    }
    return run_failure{named + ": unknown key '" + k + "'" + did_you_mean(k, names) +
                           "; the keys are " + std::string(also_known) + known,
                       2};
}

std::optional<run_failure> check_columns_request(const run_settings& s, bool synthesis) {
    // Only a lone "all" passes unchecked; beside other names it is tested like any key.
    if (s.columns.empty() || (s.columns.size() == 1 && s.columns[0] == "all")) return std::nullopt;
    const std::vector<const quantity*> keys = run_keys(s, synthesis);
    for (const std::string& k : s.columns)
        if (auto f = check_run_key("--columns", k, keys, "all, ")) return f;
    return std::nullopt;
}

run_columns columns_of_run(const run_inputs& in, const run_settings& s, bool synthesis) {
    const lines::line_type t = s.line->type;
    run_columns c;
    c.records = run_keys(s, synthesis);
    // Only the table format turns vertical; a single point in CSV or JSON keeps its records.
    c.vertical = s.format == output_format::table && in.combination_count() == 1;
    column_builder b{s, synthesis, {}};
    if (s.columns.size() == 1 && s.columns[0] == "all") {
        for (const quantity* q : c.records)
            b.add(q);
    } else if (!s.columns.empty()) {
        // The swept inputs name each row, then the chosen keys in their order; CSV and JSON
        // write the same keys, and error after them.
        for (input_id i : in.order)
            if (in.values_of(i).size() > 1) b.add(quantity_of(i, t));
        // A swept input that is also named stays in front: with w_m swept, "z0_ohm, w_m" gives
        // w_m, then z0_ohm.
        for (const std::string& k : s.columns)
            b.add(find_quantity(k));
        // Rebuilt from the builder so that the records have the same order and no repeats. This
        // must happen before the columns are moved out below.
        c.records.clear();
        for (const table_column& k : b.columns)
            c.records.push_back(k.q);
    } else if (c.vertical) {
        vertical_rows(b, in);
    } else {
        sweep_columns(b, in, t);
    }
    c.table = std::move(b.columns);
    // Stays 0 for a list of one solver, which needs no solver column.
    if (s.solver_list.size() > 1) c.solvers = s.solver_list.size();
    return c;
}

} // namespace mline
