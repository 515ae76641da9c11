// The columns of a run's views and the text of one cell, which the table and the vertical
// view share.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/quantities.hpp"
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
    // A --solver list: the number of solvers, each row's solver a column of its own first (a
    // single point's vertical view their values side by side); 0: none.
    std::size_t solvers = 0;
};

// A row's solver as the solver column writes it.
const char* solver_name(solver_kind s);

// The text of a cell: six digits, or the classic field; "-" for a value that a sound row
// does not have (the wavelength at f = 0); empty for the results of a failed row.
std::string cell_text(const table_column& c, const mline::row& r);
// The text of a value of the column's quantity, in SI, as its cells show it.
std::string value_text(const table_column& c, double in_si);

} // namespace mline
