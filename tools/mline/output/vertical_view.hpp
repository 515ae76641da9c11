// The vertical view of a single point: one quantity a line, its name, value and unit, then
// its meaning, within 80 columns; a blank line between the inputs and the results. A failed
// point shows its inputs and its error.
#pragma once

#include <string>
#include <vector>

#include "engine/signoff/toleranced_rows.hpp"
#include "tools/mline/output/table_cells.hpp"

namespace mline {

inline constexpr std::size_t vertical_view_width = 80;

void append_vertical_view(std::string& out, const mline::row& r,
                          const std::vector<table_column>& rows);

// The rows of one point by each solver of a --solver list, their values side by side.
void append_solvers_vertical_view(std::string& out, const std::vector<mline::row>& rows,
                                  const std::vector<table_column>& columns);

} // namespace mline

namespace mline {

// The vertical view of a point with a tolerance box: each quantity's nominal value, min and
// max side by side in its unit (summary_of: the index of each row's summarized key, -1 for
// none), with Monte Carlo (spread) a line of its mean, sigma and percentiles below each, and
// the yield against the limits at the end.
void append_toleranced_vertical_view(std::string& out, const toleranced_row& r,
                                     const std::vector<table_column>& rows,
                                     const std::vector<int>& summary_of, bool spread,
                                     const std::vector<std::string>& limits);

} // namespace mline
