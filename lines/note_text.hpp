// Numbers in the text of range notes: the shortest form that reads back as the same value,
// so that a warning names the point exactly.
#pragma once

#include <optional>
#include <string>

#include "lines/line_family.hpp"

namespace lines {

std::string note_number(double value);

// The note of a conductor-loss model that holds while the strip is at least three skin
// depths thick, when the strip at f is thinner; empty when it holds or there is no loss.
std::optional<range_note> thin_conductor_note(const std::string& model, const line_section& section,
                                              double f_hz);

} // namespace lines
