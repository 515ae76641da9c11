// The checks that a stripline cross-section (single or coupled) shares, as model_error
// messages that name the option.
#pragma once

#include <optional>

#include "lines/line_family.hpp"

namespace lines {

// --er, --h, --h-above, --w, --t, --tand, --rho and --rough of either stripline.
void check_stripline_section(const line_section& section);

// The note of the incremental-inductance rule where the strip is less than three skin deep,
// or nothing.
std::optional<range_note> stripline_conductor_loss_note(const line_section& section, double f_hz);

} // namespace lines
