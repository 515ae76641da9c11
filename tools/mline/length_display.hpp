// The lengths of the table in the unit that --units names: each length column gets a copy of
// its quantity with the heading and scale of that unit. CSV and JSON keep metres, as their
// keys say.
#pragma once

#include "tools/mline/quantity.hpp"
#include "tools/mline/row_writer.hpp"

namespace mline {

void show_lengths_in(run_columns& columns, const length_unit& unit);

} // namespace mline
