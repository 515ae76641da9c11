// The rows of analyze and synthesize as an aligned table, CSV or JSON lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/mline/output_sink.hpp"
#include "tools/mline/result_row.hpp"

namespace mline {

enum class output_format { table, csv, json };

// A table cell shown as the dialog's fixed-point field F w.d of the single-precision value
// of member × table_scale, leading blanks dropped.
struct fixed_field {
    int w, d;
};

struct table_column {
    const column* col;
    std::optional<fixed_field> fixed;
};

// CSV and JSON show the given key columns; the table shows table_columns.
class row_writer {
  public:
    row_writer(output_format format, std::span<const column> keys,
               std::vector<table_column> table_columns, output_sink& sink);
    void header();
    // The key (or the table heading) of the first value of the row that cannot be shown
    // because it is not finite, or nothing. No format ever shows an infinity or a NaN, so the
    // row loop asks before it writes the row.
    std::optional<std::string> unwritable(const result_row& r) const;
    void row(const result_row& r);

  private:
    output_format format_;
    std::span<const column> keys_;
    std::vector<table_column> table_;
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
};

} // namespace mline
