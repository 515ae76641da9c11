// The rows of a sign-off run (tolerances, Monte Carlo, limits) in the three formats. CSV and
// JSON write each key's nominal value under its own name, and after each summarized key its
// KEY_min and KEY_max over the tolerance box's corners with the corner of each (KEY_min_at,
// KEY_max_at: "w+ h-"), with Monte Carlo KEY_mean, KEY_sigma and the 0.135, 50 and 99.865
// percentiles KEY_lo, KEY_median and KEY_hi; then `yield` with limits. The table shows the
// nominal, min and max side by side: across for a sweep, down for a single point.
#pragma once

#include <string>
#include <vector>

#include "engine/signoff/toleranced_rows.hpp"
#include "tools/mline/files/output_sink.hpp"
#include "tools/mline/output/table_cells.hpp"

namespace mline {

struct signoff_columns {
    const run_columns* columns;
    std::vector<const quantity*> keys; // the summarized keys, signoff_keys
    bool box = false;                  // tolerances: min and max
    bool spread = false;               // Monte Carlo: mean, sigma and percentiles
    bool yield = false;                // limits
    // A sweep's table keeps within sweep_table_width columns, its results cut where they
    // would pass it (the default view; --columns shows every column asked for).
    bool fit_width = false;
    std::vector<std::string> limits;  // as typed, for the vertical view
    std::vector<std::string> limited; // the limited keys
};

class signoff_writer {
  public:
    signoff_writer(output_format format, const signoff_columns& columns, output_sink& sink);
    void header();
    void row(const toleranced_row& r);

  private:
    output_format format_;
    const signoff_columns& c_;
    output_sink& sink_;
    std::vector<int> summary_of_record_; // -1: not summarized
    std::vector<std::size_t> shown_;     // the table's columns that the table shows
    std::vector<int> summary_of_table_;  // of each shown column; -1: no min and max
    std::vector<std::size_t> widths_;

    bool limited(const quantity* q) const;
    void csv_row(const toleranced_row& r);
    void json_row(const toleranced_row& r);
    void table_row(const toleranced_row& r);
    void vertical_row(const toleranced_row& r);
};

} // namespace mline
