// What the field solver adds to a line's cross-section at each point of a run: a solder
// mask, a cover layer, a trapezoidal etch, an enclosure (numeric inputs that sweep like the
// others).
#pragma once

#include "engine/inputs/run_inputs.hpp"
#include "fields/line_adapter.hpp"

namespace mline {

// The field inputs that add to the cross-section.
inline constexpr input_id field_inputs[] = {
    input_id::mask_t,     input_id::mask_t_trace, input_id::mask_er,    input_id::mask_tand,
    input_id::cover_h,    input_id::cover_er,     input_id::cover_tand, input_id::w_top,
    input_id::etch_angle, input_id::enclosure};

// The field options of one point: what the run adds (run_settings::field), with the point's
// values (engine/run_settings has the same from a run's settings).
fields::field_options field_options_at(const fields::field_options& run, const input_point& p);

} // namespace mline
