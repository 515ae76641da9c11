/*
 * Rejects cross-sections the stripline formulas cannot take, by throwing model_error at the first
 * failed condition, and supplies the conductor-loss note both solvers report. The pair's gap is
 * left to the coupled factory.
 */
#include "lines/stripline/stripline_checks.hpp"

#include <cmath>
#include <initializer_list>

#include "lines/microstrip/losses.hpp"
#include "lines/note_text.hpp"

namespace lines {

// The sign tests are negated comparisons, so NaN fails them too.
void check_stripline_section(const line_section& s) {
    if (!(s.er >= 1)) throw model_error("stripline: {er} must be at least 1");
    if (!(s.h_m > 0)) throw model_error("stripline: {h} must be positive");
    if (!(s.h_above_m > 0)) throw model_error("stripline: {h-above} must be positive");
    if (!(s.w_m > 0)) throw model_error("stripline: {w} must be positive");
    if (!(s.t_m >= 0)) throw model_error("stripline: {t} must not be negative");
    // Equality fails as well: t = h = 0.1 mm is refused, while t = 0 passes with any positive gap.
    if (s.t_m >= s.h_m)
        throw model_error("stripline: {t} must be less than {h} (the thickness correction "
                          "holds a strip thinner than its gaps to the planes)");
    if (s.t_m >= s.h_above_m)
        throw model_error("stripline: {t} must be less than {h-above} (the thickness "
                          "correction holds a strip thinner than its gaps to the planes)");
    if (!(s.tand >= 0)) throw model_error("stripline: {tand} must not be negative");
    if (!(s.rho_ohm_m >= 0)) throw model_error("stripline: {rho} must not be negative");
    if (!(s.roughness_rms_m >= 0)) throw model_error("stripline: {rough} must not be negative");
    // Infinity can pass the tests above, for example as er or w, and is caught here.
    for (double v :
         {s.er, s.tand, s.h_m, s.h_above_m, s.w_m, s.t_m, s.rho_ohm_m, s.roughness_rms_m})
        if (!std::isfinite(v)) throw model_error("stripline: every dimension must be finite");
}

// Shares the microstrip thickness test under the stripline rule's name.
std::optional<range_note> stripline_conductor_loss_note(const line_section& s, double f_hz) {
    return thin_conductor_note("Wheeler incremental-inductance conductor loss", s, f_hz);
}

} // namespace lines
