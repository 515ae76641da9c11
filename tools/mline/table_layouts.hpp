// The columns of the table: the model's values to six digits, or the classic values in the
// dialog's own fields.
#pragma once

#include <span>
#include <vector>

#include "tools/mline/row_writer.hpp"

namespace mline {

// Every key column, then the losses over the length when asked.
std::vector<table_column> plain_table(std::span<const column> keys, bool with_length_losses);
// The classic table shows the dialog's own fields where the dialog prints the value.
std::vector<table_column> classic_table(std::span<const column> keys, bool synthesis);

} // namespace mline
