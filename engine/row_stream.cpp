#include "engine/row_stream.hpp"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/point_rows.hpp"
#include "engine/solver_cache.hpp"

namespace mline {

namespace {

#ifdef MLINE_ONE_THREAD
// A build that can start no thread (the web page's, where a page from a plain static server
// has no shared memory): every run is made on the caller's thread, whatever it asks for.
constexpr bool can_start_threads = false;
#else
constexpr bool can_start_threads = true;
#endif

// The inputs that leave an analysis' cross-section as it is: its solver serves them all.
bool keeps_cross_section(const row_run& run, input_id i) {
    if (run.command == row_command::synthesize) return false; // each target its own search
    switch (i) {
    case input_id::f: // unless the permittivity changes with it
        return run.in.dielectric == dielectric_model::constant;
    case input_id::len:
    case input_id::phase:
    case input_id::zref:
        return true;
    default:
        return false;
    }
}

// How many consecutive rows share one cross-section: the fastest inputs that keep it.
std::size_t rows_per_cross_section(const row_run& run) {
    std::size_t rows = 1;
    for (auto i = run.in.order.rbegin(); i != run.in.order.rend(); ++i) {
        const std::size_t k = run.in.values_of(*i).size();
        if (k <= 1) continue;
        if (!keeps_cross_section(run, *i)) break;
        rows *= k;
    }
    return rows;
}

// Rows per block of a field-solver run on several threads. Where one cross-section serves
// the whole run (a frequency sweep), small blocks spread its rows over every thread, which
// share its solve; else a block is the rows of one cross-section, so that the threads solve
// different ones at once.
std::size_t field_block_rows(const row_run& run, std::size_t total, std::size_t threads) {
    const std::size_t shared = rows_per_cross_section(run);
    if (shared >= total / threads) return std::clamp<std::size_t>(total / (4 * threads), 1, 1024);
    return std::min<std::size_t>(shared, 4096);
}

// Makes the rows of blocks: each worker has one, with its own solver cache.
class row_maker {
  public:
    row_maker(const row_run& run, row_consumer& out, solver_pool* pool)
        : run_(run), out_(out), pool_(pool) {}

    // Makes the combinations [first, last) into b; stops where b refuses a row.
    void make(std::size_t first, std::size_t last, row_block& b, run_warnings& w) const {
        solver_cache cache(pool_);
        // The run's own combinations are walked one after the other; a source of points
        // gives each.
        std::optional<input_walk> walk;
        if (!run_.points) walk.emplace(run_.in, first);
        input_point p{};
        std::string why;
        for (std::size_t i = first; i < last; ++i) {
            if (walk && i > first) walk->next();
            const input_point& at = walk ? walk->point() : p;
            const row r =
                walk || run_.points->point_at(i, p, why)
                    ? one_row(i, at, cache, b, w)
                    : failed_row(run_.s, at, run_.command == row_command::synthesize, why);
            out_.row_done();
            if (!b.take(r, at)) return;
        }
    }

  private:
    // Every row is given, a failed one with its error (and a warning). A row with a value
    // that the front end cannot show is a failed row: no format shows an infinity or a NaN.
    row one_row(std::size_t i, const input_point& p, solver_cache& cache, const row_block& b,
                run_warnings& w) const {
        row r = made_row(p, cache, w);
        if (!r.failed())
            if (auto key = b.unwritable(r)) r.error = "the models give no finite " + *key;
        if (r.failed() && run_.warn_failed_rows)
            w.row_failed("row " + std::to_string(i + 1) + " has no values: " + r.error);
        return r;
    }

    // The row, made in place (a row is large: it is not copied).
    row made_row(const input_point& p, solver_cache& cache, run_warnings& w) const {
        const bool synthesis = run_.command == row_command::synthesize;
        try {
            return synthesis ? synthesize_row(run_.s, p, cache, w)
                             : analyze_row(run_.s, p, cache, w);
        } catch (const std::bad_alloc&) {
            return failed_row(run_.s, p, synthesis, "not enough memory to compute this row");
        }
    }

    const row_run& run_;
    row_consumer& out_;
    solver_pool* pool_;
};

// Blocks made on several threads and handed over in order. The workers begin a block only
// while it lies within `window` blocks of the last one handed over; the first refusal stops
// them in the same step that frees a slot, so that none begins another.
class parallel_blocks {
  public:
    parallel_blocks(const row_maker& maker, row_consumer& out, std::size_t total,
                    std::size_t block_rows, std::size_t threads)
        : maker_(maker), out_(out), total_(total), block_rows_(block_rows),
          blocks_((total + block_rows - 1) / block_rows),
          threads_(std::max<std::size_t>(1, std::min(threads, blocks_))), window_(2 * threads_),
          ring_(window_) {}

    // False when the system starts no thread at all (an address space held to a limit has no
    // room for a stack): nothing was made, and the caller makes the rows itself. Fewer threads
    // than asked share the blocks among them.
    bool run(run_warnings& warn) {
        std::vector<std::thread> pool;
        try {
            pool.reserve(threads_);
            for (std::size_t t = 0; t < threads_; ++t)
                pool.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {}
        if (pool.empty()) return false;
        // Every started thread is stopped and joined before run returns or throws: a thread
        // left joinable would end the process.
        const auto stop_and_join = [&] {
            {
                std::lock_guard lock(mutex_);
                stopped_ = true;
            }
            changed_.notify_all();
            for (std::thread& t : pool)
                t.join();
        };
        try {
            hand_over(warn);
        } catch (...) {
            stop_and_join();
            throw;
        }
        stop_and_join();
        if (thrown_) std::rethrow_exception(thrown_);
        return true;
    }

  private:
    struct made_block {
        bool ready = false;
        std::unique_ptr<row_block> block;
        std::vector<recorded_warning> warnings;
    };

    void work() {
        try {
            for (;;) {
                std::size_t b;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] {
                        return stopped_ || next_ >= blocks_ || next_ < handed_ + window_;
                    });
                    if (stopped_ || next_ >= blocks_) return;
                    b = next_++;
                }
                made_block made;
                const std::size_t first = b * block_rows_;
                const std::size_t last = std::min(total_, first + block_rows_);
                made.block = out_.begin_block(first, last, false);
                run_warnings recorder(&made.warnings);
                maker_.make(first, last, *made.block, recorder);
                made.ready = true;
                {
                    std::lock_guard lock(mutex_);
                    ring_[b % window_] = std::move(made);
                }
                changed_.notify_all();
            }
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                if (!thrown_) thrown_ = std::current_exception();
                stopped_ = true;
            }
            changed_.notify_all();
        }
    }

    void hand_over(run_warnings& warn) {
        for (std::size_t b = 0; b < blocks_; ++b) {
            made_block made;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return ring_[b % window_].ready || thrown_; });
                if (thrown_) return;
                made = std::move(ring_[b % window_]);
                ring_[b % window_] = made_block{};
            }
            for (const recorded_warning& w : made.warnings)
                warn.replay(w);
            const bool go_on = out_.end_block(*made.block);
            {
                std::lock_guard lock(mutex_);
                ++handed_;
                stopped_ = !go_on;
            }
            changed_.notify_all();
            if (!go_on) return;
        }
    }

    const row_maker& maker_;
    row_consumer& out_;
    const std::size_t total_, block_rows_, blocks_, threads_, window_;
    std::vector<made_block> ring_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0, handed_ = 0;
    bool stopped_ = false;
    std::exception_ptr thrown_;
};

} // namespace

std::size_t field_solves_of_analysis(const run_inputs& in) {
    const bool constant = in.dielectric == dielectric_model::constant;
    std::size_t solves = 1;
    for (input_id i : in.order) {
        const std::vector<double>& v = in.values_of(i);
        std::size_t k = v.size();
        switch (i) {
        case input_id::f:
            if (constant) k = 1;
            break;
        case input_id::len:
        case input_id::phase:
        case input_id::zref:
        case input_id::rho:
        case input_id::sigma:
        case input_id::rough:
        case input_id::huray_radius:
        case input_id::huray_ratio:
            k = 1;
            break;
        case input_id::tand:
        case input_id::mask_tand:
        case input_id::cover_tand:
            if (constant) {
                const bool zero = std::find(v.begin(), v.end(), 0.0) != v.end();
                k = std::min<std::size_t>(k, zero ? 2 : 1);
            }
            break;
        default:
            break;
        }
        solves *= std::max<std::size_t>(k, 1);
    }
    return solves;
}

void stream_rows(const row_run& run, row_consumer& out, run_warnings& warn) {
    const std::size_t total = run.points ? run.points->count() : run.in.combination_count();
    const bool field = run.s.solver == solver_kind::field;
    const std::size_t threads = can_start_threads ? std::max(1u, run.threads) : 1;
    // A field-solver point takes milliseconds to seconds, a closed-form one microseconds.
    const bool parallel = threads > 1 && total > 1 && (field || total >= 4 * rows_per_block);
    std::optional<solver_pool> own;
    solver_pool* pool = run.solvers;
    if (!pool && field && parallel) pool = &own.emplace(2 * threads + 2);
    const row_maker maker(run, out, pool);
    if (parallel) {
        // Points of their own have a cross-section each.
        const std::size_t block_rows = !field ? rows_per_block
                                       : run.points
                                           ? std::clamp<std::size_t>(total / (4 * threads), 1, 16)
                                           : field_block_rows(run, total, threads);
        if (parallel_blocks(maker, out, total, block_rows, threads).run(warn)) return;
    }
    const std::unique_ptr<row_block> b = out.begin_block(0, total, true);
    maker.make(0, total, *b, warn);
    out.end_block(*b);
}

} // namespace mline
