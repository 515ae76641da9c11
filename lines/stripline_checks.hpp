// The checks that a stripline cross-section (single or coupled) shares, as model_error
// messages that name the option.
#pragma once

#include "lines/line_family.hpp"

namespace lines {

// --er, --h, --h-above, --w, --t, --tand, --rho and --rough of either stripline.
void check_stripline_spec(const line_spec& spec);

// The range note of the incremental-inductance rule (the strip at least three skin depths
// thick): true when the point lies outside it.
bool stripline_conductor_loss_out_of_range(const line_spec& spec, double f_hz);
inline const char* const incremental_inductance_model = "incremental-inductance conductor loss";
inline const char* const incremental_inductance_range = "t >= 3 skin depths";

} // namespace lines
