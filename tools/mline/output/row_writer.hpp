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
#include "tools/mline/output/shown_quantity.hpp"

namespace mline {

// A table cell shown as the dialog's fixed-point field F w.d of the single-precision value
// of value × table_scale, leading blanks dropped.
struct fixed_field {
    int w, d;
};

struct table_column {
    const quantity* q;
    std::optional<fixed_field> fixed;
    shown_quantity shown;     // heading, unit and scale
    bool group_start = false; // the vertical view leaves a blank line before it
};

// Wide enough for six significant digits with sign and exponent: -1.23457e-05.
inline constexpr std::size_t min_table_cell_width = 12;

// What a run writes: the keys of CSV and JSON, and the columns of the table, shown across as
// a table or, for a single point, down as the vertical view.
struct run_columns {
    std::vector<const quantity*> records;
    std::vector<table_column> table;
    bool vertical = false;
};

// The text of a cell: six digits, or the classic field; "-" for a value that a sound row
// does not have (the wavelength at f = 0); empty for the results of a failed row.
std::string cell_text(const table_column& c, const mline::row& r);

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
    void append_number(std::size_t key, double value);
    void table_row(const mline::row& r);
    void keyed_table_row(const keyed_row& r);
    void end_csv_row(std::string_view error);
    void json_member(const char*& separator, std::string_view key);
};

} // namespace mline
