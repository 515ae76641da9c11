/*
 * Formats numbers for range notes and builds the thin-conductor note, taking the range decision
 * from conductor_loss_in_range.
 */
#include "lines/note_text.hpp"

#include <charconv>
#include <cmath>

#include "lines/microstrip/losses.hpp"

namespace lines {

std::string note_number(double value) {
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308,
    // so to_chars cannot run out of room.
    char buf[32];
    // A NaN is "nan" whatever its sign bit.
    const auto r =
        std::to_chars(buf, buf + sizeof buf, std::isnan(value) ? std::fabs(value) : value);
    return std::string(buf, r.ptr);
}

std::optional<range_note> thin_conductor_note(const std::string& model, const line_section& s,
                                              double f_hz) {
    // The negated test also sends a NaN thickness or resistivity to the empty result.
    if (!(s.t_m > 0 && s.rho_ohm_m > 0) || conductor_loss_in_range(s.t_m, s.rho_ohm_m, f_hz))
        return std::nullopt;
    return range_note{model, "t >= 3 skin depths",
                      note_number(f_hz) + " Hz, where the skin depth is " +
                          note_number(skin_depth_m(s.rho_ohm_m, f_hz)) + " m and t is " +
                          note_number(s.t_m) + " m",
                      "the conductor loss is underestimated"};
}

} // namespace lines
