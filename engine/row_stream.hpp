// The one row engine of analyze, synthesize and the frequencies of sparams: every
// combination of a run's inputs becomes a row, made on the run's threads in blocks of
// consecutive combinations and handed to the front end in order, each block after its
// warnings, so that the front end sees what one thread would make, whatever the number of
// threads. At most two blocks per thread are in flight, so a sweep of any length runs in
// bounded memory. A field-solver run shares each cross-section's solve among its threads.
//
// The front end formats each block as it likes (into a block of text, say) and takes the
// blocks in order; the first time it refuses a row or a block (a failed write), the run
// stops: no further block is begun.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "engine/row.hpp"
#include "engine/run_settings.hpp"
#include "engine/warnings.hpp"

namespace mline {

class solver_pool;

enum class row_command { analyze, synthesize };

// Points other than the combinations of a run's inputs (the cases of a tolerance box): how
// many, and the point of each, made on any thread.
class point_source {
  public:
    virtual ~point_source() = default;
    virtual std::size_t count() const = 0;
    // The point of index i, or false with why it has none (its row then fails with why).
    virtual bool point_at(std::size_t i, input_point& p, std::string& why) const = 0;
};

// What a run computes and how.
struct row_run {
    const run_inputs& in;
    const run_settings& s;
    row_command command = row_command::analyze;
    // At most this many threads; 1 makes every row on the calling thread, handed over as it
    // is made.
    unsigned threads = 1;
    bool warn_failed_rows = true; // each failed row warns (run_warnings::row_failed)
    // The solvers to share, when the front end has prepared some already; null: the run's
    // own.
    solver_pool* solvers = nullptr;
    // Not null: the rows of these points instead of run.in's combinations.
    const point_source* points = nullptr;
};

// The rows of one block, given in order on one thread.
class row_block {
  public:
    virtual ~row_block() = default;
    // The key of the first value of the row that the front end cannot show because it is
    // not finite, or nothing: such a row becomes a failed one.
    virtual std::optional<std::string> unwritable(const row& r) const = 0;
    // The next row with its point; false stops the run.
    virtual bool take(const row& r, const input_point& p) = 0;
};

// The front end of a run.
class row_consumer {
  public:
    virtual ~row_consumer() = default;
    // A block for the combinations [first, last), called on any thread of the run. direct:
    // the block is made on the calling thread while nothing else runs, and is the only one.
    virtual std::unique_ptr<row_block> begin_block(std::size_t first, std::size_t last,
                                                   bool direct) = 0;
    // The block made, in order, on the calling thread after its warnings; false stops the
    // run.
    virtual bool end_block(row_block& b) = 0;
    // One more row made, on any thread.
    virtual void row_done() {}
};

// The rows of every combination of run.in, in order. A point that fails gives a row with
// its error, and a failed allocation while a row is made fails that row with the cause;
// anything else thrown on a worker (a failed allocation while a block is formatted, say) is
// thrown again here once every worker has stopped.
void stream_rows(const row_run& run, row_consumer& out, run_warnings& warn);

// How many cross-sections an analysis with the field solver solves: the product of the
// counts of the inputs that change the solve (a frequency, a length or the metal do not; of
// a loss tangent's values only whether some are zero and some not, with a constant
// dielectric).
std::size_t field_solves_of_analysis(const run_inputs& in);

// Closed-form rows per block of a run on several threads (it has at least four blocks).
inline constexpr std::size_t rows_per_block = 8192;

} // namespace mline
