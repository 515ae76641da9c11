#include "engine/inputs/field_inputs.hpp"

namespace mline {

fields::field_options field_options_at(const fields::field_options& run, const input_point& p) {
    fields::field_options f = run;
    if (f.mask)
        f.mask =
            fields::coating{value_of(p, input_id::mask_t),
                            value_of(p, input_id::mask_t_trace),
                            {value_of(p, input_id::mask_er), value_of(p, input_id::mask_tand)}};
    // The cover's material defaults to the substrate's at each point: a negative
    // permittivity or loss tangent stands for "as the substrate".
    if (f.cover)
        f.cover = fields::cover_layer{
            value_of(p, input_id::cover_h),
            {value_of(p, input_id::cover_er), value_of(p, input_id::cover_tand)}};
    if (f.top_width_m) f.top_width_m = value_of(p, input_id::w_top);
    if (f.etch_angle_deg) f.etch_angle_deg = value_of(p, input_id::etch_angle);
    if (f.enclosure_m) f.enclosure_m = value_of(p, input_id::enclosure);
    return f;
}

} // namespace mline
