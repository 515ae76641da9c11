// The rows of analyze and synthesize as an aligned table, CSV or JSON lines, each column a
// quantity of the quantity table. A failed row shows its inputs and its error.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/mline/output_sink.hpp"
#include "tools/mline/quantities.hpp"

namespace mline {

enum class output_format { table, csv, json };

// A table cell shown as the dialog's fixed-point field F w.d of the single-precision value
// of value × table_scale, leading blanks dropped.
struct fixed_field {
    int w, d;
};

struct table_column {
    const quantity* q;
    std::optional<fixed_field> fixed;
};

// A quantity shown in another unit than the table's own (--units), with its heading.
struct shown_quantity_copy {
    quantity q;
    std::string heading;
};

// What a run writes: the keys of CSV and JSON, and the columns of the table.
struct run_columns {
    std::vector<const quantity*> records;
    std::vector<table_column> table;
    std::vector<std::unique_ptr<shown_quantity_copy>> shown; // what table columns point to
};

class row_writer {
  public:
    row_writer(output_format format, const run_columns& columns, output_sink& sink);
    void header();
    // The key of the first value of the row that cannot be shown because it is not finite,
    // or nothing: no format shows an infinity or a NaN, so the row loop asks first.
    std::optional<std::string> unwritable(const mline::row& r) const;
    void row(const mline::row& r);

  private:
    output_format format_;
    const run_columns& columns_;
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
};

} // namespace mline
