// The rows of a run as an aligned table, CSV or JSON lines. The rows of analyze and synthesize
// have a column for each quantity of the quantity table; the rows of a stackup are keyed
// values whose keys the run makes (from the conductors' names), written the same way. A failed
// row shows its inputs and its error.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/quantities.hpp"
#include "engine/run_settings.hpp"
#include "tools/mline/files/output_sink.hpp"
#include "tools/mline/output/table_cells.hpp"

namespace mline {

// A value under a key that the run makes: "c_p_n_f_per_m".
struct keyed_value {
    std::string key;
    double value;
    const char* unit;   // the SI unit that the table shows, "" for none
    bool input = false; // shown in a failed row too
};

// One row of keyed values; the keys are the same in every row of a run.
struct keyed_row {
    std::vector<keyed_value> values;
    std::string error; // not empty: the row failed and shows only its inputs

    bool failed() const { return !error.empty(); }
};

// A CSV field, quoted when it holds a separator, a quote or a line end; a JSON string.
void append_csv_text(output_sink& sink, std::string_view text);
void append_json_text(output_sink& sink, std::string_view text);

class row_writer {
  public:
    row_writer(output_format format, const run_columns& columns, output_sink& sink);
    // For keyed rows: CSV and JSON as for the others, the table as a list of key, value and
    // unit down the page, a blank line between rows.
    row_writer(output_format format, output_sink& sink);
    void header();
    // The key of the first value of the row that cannot be shown because it is not finite,
    // or nothing: no format shows an infinity or a NaN, so the row loop asks first.
    std::optional<std::string> unwritable(const mline::row& r) const;
    void row(const mline::row& r);

    // The keyed rows: the header from the keys of the first row.
    void header(const keyed_row& first);
    std::optional<std::string> unwritable(const keyed_row& r) const;
    void row(const keyed_row& r);

  private:
    output_format format_;
    const run_columns* columns_ = nullptr;
    std::size_t rows_ = 0;
    std::vector<std::size_t> widths_;
    output_sink& sink_;
    // The text of each key column's last value: a sweep repeats most of them row after row.
    struct cached_text {
        double value;
        unsigned char size = 0;
        char text[32];
    };
    std::vector<cached_text> cache_;
    std::vector<mline::row> pending_; // a solver list's rows of the point, side by side
    void append_number(std::size_t key, double value);
    void table_row(const mline::row& r);
    void keyed_table_row(const keyed_row& r);
    void end_csv_row(std::string_view error);
    void json_member(const char*& separator, std::string_view key);
};

} // namespace mline
