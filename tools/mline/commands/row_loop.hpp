// The loop over a run's rows: every combination of the swept options in order, written on
// this thread or, for a long CSV or JSON run, made on several. The first failed write ends
// the loop: nothing more is computed.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "engine/point_rows.hpp"
#include "tools/mline/commands/commands.hpp"
#include "tools/mline/commands/parallel_rows.hpp"
#include "tools/mline/output/progress_bar.hpp"
#include "tools/mline/plots/plot_collector.hpp"

namespace mline {

// make_row(point, solver_cache&, run_warnings&) gives the row of a point. Every row is
// written, a failed one with its error and a warning. A row with a value that is not finite
// is a failed row: no format shows an infinity or a NaN.
template <class MakeRow>
void write_all_rows(const run_inputs& in, const run_settings& s, const run_columns& columns,
                    row_writer& out, output_sink& sink, run_warnings& warn, plot_collector& collect,
                    bool plotting, MakeRow& make_row) {
    const std::size_t total = in.combination_count();
    auto one_row = [&](std::size_t i, input_point& p, solver_cache& cache, const row_writer& writer,
                       run_warnings& w) {
        input_point_at(in, i, p);
        row r = make_row(p, cache, w);
        if (!r.failed())
            if (auto key = writer.unwritable(r)) r.error = "the models give no finite " + *key;
        if (r.failed()) w.row_failed("row " + std::to_string(i + 1) + " has no values: " + r.error);
        return r;
    };
    if (s.solver == solver_kind::field && total > 1) {
        // A field-solver point takes milliseconds to seconds: the points are solved on all
        // the threads, each a contiguous share (a frequency sweep of one cross-section
        // solves it once per thread), and written in order with their warnings, as one
        // thread would write them.
        struct done_row {
            row r;
            std::vector<recorded_warning> warnings;
        };
        std::vector<done_row> rows(total);
        progress_bar bar(total);
        const std::size_t threads =
            std::max<std::size_t>(1, std::min<std::size_t>(s.threads, total));
        auto share = [&](std::size_t t) {
            solver_cache cache;
            input_point p{};
            for (std::size_t i = total * t / threads; i < total * (t + 1) / threads; ++i) {
                run_warnings rec(&rows[i].warnings);
                rows[i].r = one_row(i, p, cache, out, rec);
                bar.advance();
            }
        };
        std::vector<std::thread> pool;
        for (std::size_t t = 1; t < threads; ++t)
            pool.emplace_back(share, t);
        share(0);
        for (std::thread& t : pool)
            t.join();
        input_point p{};
        for (std::size_t i = 0; i < total && !sink.failed(); ++i) {
            for (const recorded_warning& w : rows[i].warnings)
                warn.replay(w);
            input_point_at(in, i, p);
            out.row(rows[i].r);
            collect.add(rows[i].r, p);
        }
        return;
    }
    if (s.format == output_format::table || plotting || s.threads <= 1 ||
        total < 4 * rows_per_block) {
        solver_cache cache;
        input_point p{};
        for (std::size_t i = 0; i < total && !sink.failed(); ++i) {
            const row r = one_row(i, p, cache, out, warn);
            out.row(r);
            collect.add(r, p);
        }
        return;
    }
    write_rows_in_parallel(
        s.format, columns, total, s.threads, sink, warn,
        [&](std::size_t first, std::size_t last, row_writer& w, run_warnings& rec) {
            solver_cache cache;
            input_point p{};
            for (std::size_t i = first; i < last; ++i)
                w.row(one_row(i, p, cache, w, rec));
        });
}

} // namespace mline
