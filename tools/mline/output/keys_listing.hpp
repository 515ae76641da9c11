// mline keys: every output key with its SI unit, the line types it applies to and its
// meaning, read from the quantity table.
#pragma once

#include <string>

#include "engine/line_types.hpp"

namespace mline {

// Every key, or only those of one line type; lines of at most 100 columns.
std::string keys_listing(const line_type_entry* only);

} // namespace mline
