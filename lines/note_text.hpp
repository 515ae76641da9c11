// Numbers in the text of range notes: the shortest form that reads back as the same value,
// so that a warning names the point exactly.
#pragma once

#include <string>

namespace lines {

std::string note_number(double value);

} // namespace lines
