// The vertical view of a single point: one quantity a line, its name, value and unit, then
// its meaning, within 80 columns; a blank line between the inputs and the results. A failed
// point shows its inputs and its error.
#pragma once

#include <string>
#include <vector>

#include "tools/mline/output/table_cells.hpp"

namespace mline {

inline constexpr std::size_t vertical_view_width = 80;

void append_vertical_view(std::string& out, const mline::row& r,
                          const std::vector<table_column>& rows);

} // namespace mline
