// The loop over a run's rows: every combination of the swept options in order, written on
// this thread or, for a long CSV or JSON run, made on several. A row that fails (a model
// that does not hold there, a value that is not finite) ends the run with a message naming
// the row; so does the first failed write.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/mline/commands.hpp"
#include "tools/mline/number_text.hpp"
#include "tools/mline/parallel_rows.hpp"
#include "tools/mline/plot_collector.hpp"
#include "tools/mline/row_values.hpp"
#include "tools/mline/sweep.hpp"

namespace mline {

inline std::vector<std::size_t> sizes_in_order(const run_inputs& in) {
    std::vector<std::size_t> sizes;
    for (input i : in.order)
        sizes.push_back(in.of(i).size());
    return sizes;
}

// Visits every combination as a point, the first written option outermost.
template <class Visit>
bool for_each_point(const run_inputs& in, Visit&& visit) {
    point p{};
    return for_each_combination(sizes_in_order(in), [&](const std::vector<std::size_t>& index) {
        for (std::size_t k = 0; k < in.order.size(); ++k)
            p[static_cast<std::size_t>(in.order[k])] = in.of(in.order[k])[index[k]];
        return visit(p);
    });
}

// "row 3 (--w 0.001 --f 2e+09): " for a run of several rows: the row's number and the values
// of the swept options there; nothing for a run of one row.
inline std::string row_label(const run_inputs& in, std::size_t index) {
    const std::size_t total = combination_count(in);
    if (total == 1) return "";
    point p{};
    point_at(in, index, p);
    std::string label = "row " + std::to_string(index + 1) + " (";
    bool first = true;
    for (input i : in.order) {
        if (in.of(i).size() <= 1) continue;
        if (!first) label += ' ';
        first = false;
        label += spec_of(i).option;
        label += ' ';
        label += shortest(at(p, i));
    }
    return label + "): ";
}

// Why the row cannot be written, or nothing.
inline std::optional<failed_row> row_failure(const result_row& r, const row_writer& out,
                                             std::size_t index) {
    if (!r.failure.empty()) return failed_row{index, r.failure, r.failure_status};
    if (auto key = out.unwritable(r))
        return failed_row{index, "the models give no finite " + *key + " here", 1};
    return std::nullopt;
}

// Every row in order: on several threads for a long CSV or JSON run, else on this one
// (the table, a plot and short runs). The header comes with the first row, so that a run
// whose first row fails writes nothing.
template <class MakeRow>
std::optional<run_failure>
write_all_rows(const run_inputs& in, const run_settings& s, std::span<const column> keys,
               row_writer& out, output_sink& sink, run_warnings& warn, plot_collector& collect,
               bool plotting, MakeRow& make_row) {
    const std::size_t total = combination_count(in);
    std::optional<failed_row> failed;
    if (s.format == output_format::table || plotting || s.threads <= 1 ||
        total < 4 * rows_per_block) {
        line_cache cache;
        std::size_t index = 0;
        for_each_point(in, [&](const point& p) {
            const result_row r = make_row(p, cache, warn);
            failed = row_failure(r, out, index);
            if (failed) return false;
            if (index++ == 0) out.header();
            out.row(r);
            collect.add(r, p);
            return !sink.failed();
        });
    } else {
        failed = write_rows_in_parallel(s.format, keys, total, s.threads, out, sink, warn,
                                        [&](std::size_t first, std::size_t last, row_writer& w,
                                            run_warnings& rec) -> std::optional<failed_row> {
                                            line_cache cache;
                                            point p{};
                                            for (std::size_t i = first; i < last; ++i) {
                                                point_at(in, i, p);
                                                const result_row r = make_row(p, cache, rec);
                                                if (auto f = row_failure(r, w, i)) return f;
                                                w.row(r);
                                            }
                                            return std::nullopt;
                                        });
    }
    if (!failed) return std::nullopt;
    return run_failure{row_label(in, failed->index) + failed->message, failed->status};
}

} // namespace mline
