// The rows of a sign-off run: each point of the run (each swept combination) is analysed or
// synthesised as usual, then the cases of its tolerance box are analysed about it (the
// found design, in a synthesis, with the length it was given) through the row engine on the
// run's threads; each point becomes one toleranced row of every key's nominal, extremes over
// the corners, Monte Carlo spread, and the yield against the limits. The rows are handed
// over in order, and are the same for any number of threads.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/quantities.hpp"
#include "engine/row_stream.hpp"
#include "engine/signoff/key_statistics.hpp"
#include "engine/signoff/signoff_checks.hpp"
#include "engine/signoff/signoff_plan.hpp"

namespace mline {

struct summarized_key {
    const quantity* q = nullptr;
    bool known = false; // the nominal row has the value (a wavelength at f = 0 has none)
    key_summary s;
    std::string min_at, max_at; // the cases that give the extremes: "nominal", "w+ h-"
};

struct toleranced_row {
    row nominal;                      // the point's own row
    std::vector<summarized_key> keys; // one per key of the run; empty when the row failed
    std::optional<double> yield;      // with limits: the fraction of samples (or 1 or 0 over
                                      // the box's corners, probes and nominal) inside every one
    std::size_t samples = 0, failed_samples = 0;
    std::vector<double> kept_samples; // the plan's kept_key in each sound sample, in order
    std::string error;                // the nominal's error, or that of a corner or probe

    bool failed() const { return !error.empty(); }
};

struct signoff_run {
    const run_inputs& in;
    const run_settings& s; // its synthesis plan says what a synthesis solves
    row_command command = row_command::analyze;
    unsigned threads = 1;
    const signoff_plan& plan;
    std::vector<const quantity*> keys; // the keys to summarize (signoff_keys)
};

class toleranced_consumer {
  public:
    virtual ~toleranced_consumer() = default;
    // The key of the first value of the nominal row that cannot be shown, as row_block's.
    virtual std::optional<std::string> unwritable(const row& r) const = 0;
    // The next row, in order, on the calling thread; false stops the run.
    virtual bool take(const toleranced_row& r) = 0;
    // One more row of a point or case made, on any thread.
    virtual void row_done() {}
};

void stream_toleranced_rows(const signoff_run& run, toleranced_consumer& out, run_warnings& warn);

// Every toleranced row of the run, for a front end that keeps them (the Python module): a
// nominal row with a summarized key that is not finite fails.
std::vector<toleranced_row> toleranced_rows_of(const signoff_run& run, run_warnings& warn);

} // namespace mline
