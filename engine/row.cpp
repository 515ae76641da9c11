/*
 * Derives wavelength, delay and phase from each mode's eeff, so the row's result, f_hz and len_m
 * must be filled in first.
 */
#include "engine/row.hpp"

#include "lines/constants.hpp"
#include "lines/propagation.hpp"

namespace mline {

void fill_propagation(row& r) {
    // Entries of propagation from mode_count on keep what they held; mode_count must not exceed
    // its two.
    for (int m = 0; m < r.result.mode_count; ++m) {
        const double eeff = r.result.modes[static_cast<std::size_t>(m)].eeff;
        mode_propagation& p = r.propagation[static_cast<std::size_t>(m)];
        p.wavelength_m = lines::guided_wavelength_m(eeff, r.f_hz);
        p.delay_s_per_m = lines::delay_s_per_m(eeff);
        // Radians over the length become degrees: π rad gives 180.
        p.phase_deg = lines::phase_constant_rad_per_m(eeff, r.f_hz) * r.len_m * (180 / lines::pi);
    }
}

} // namespace mline
