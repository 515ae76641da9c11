// The loop over a run's rows: every combination of the swept options in order, written on
// this thread or, for a long CSV or JSON run, made on several.
#pragma once

#include <span>
#include <vector>

#include "tools/mline/commands.hpp"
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
        resolve_dielectric(in, p);
        return visit(p);
    });
}

// Every row in order: on several threads for a long CSV or JSON run, else on this one
// (the table, a plot and short runs).
template <class MakeRow>
void write_all_rows(const run_inputs& in, const run_settings& s, std::span<const column> keys,
                    row_writer& out, output_sink& sink, run_warnings& warn, plot_collector& collect,
                    bool plotting, MakeRow& make_row) {
    const std::size_t total = combination_count(in);
    if (s.format == output_format::table || plotting || total < 4 * rows_per_block) {
        line_cache cache;
        for_each_point(in, [&](const point& p) {
            const result_row r = make_row(p, cache, warn);
            out.row(r);
            collect.add(r, p);
            return true;
        });
        return;
    }
    write_rows_in_parallel(
        s.format, keys, total, sink, warn,
        [&](std::size_t first, std::size_t last, row_writer& w, run_warnings& rec) {
            line_cache cache;
            point p{};
            for (std::size_t i = first; i < last; ++i) {
                point_at(in, i, p);
                w.row(make_row(p, cache, rec));
            }
        });
}

} // namespace mline
