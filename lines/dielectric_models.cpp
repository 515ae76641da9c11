/*
 * Fits a causal permittivity model to one measured point and evaluates it at other frequencies.
 * fit_djordjevic_sarkar solves for the two unknown permittivities, and permittivity_at applies the
 * same two helper functions, so evaluating at the fit frequency gives back er and tand to
 * rounding.
 */
#include "lines/dielectric_models.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "lines/constants.hpp"
#include "lines/line_family.hpp"

namespace lines {

namespace {

// ln|(ω2 + jω)/(ω1 + jω)|, in a form that keeps its digits far above ω2.
double log_magnitude(double w, double w1, double w2) {
    // At ω = 0 this is ln(ω2/ω1), the full span; far above ω2 it tends to zero.
    return 0.5 * std::log1p((w2 * w2 - w1 * w1) / (w1 * w1 + w * w));
}

// −arg((ω2 + jω)/(ω1 + jω)) = atan(ω/ω1) − atan(ω/ω2), as one arctangent.
double loss_angle(double w, double w1, double w2) {
    // Merging the arctangents needs no π correction, because with 0 < ω1 < ω2 the difference stays
    // between 0 and π/2.
    return std::atan((w / w1 - w / w2) / (1 + (w / w1) * (w / w2)));
}

std::string text(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", x);
    return buf;
}

} // namespace

djordjevic_sarkar fit_djordjevic_sarkar(double er, double tand, double f_ref_hz, double f_low_hz,
                                        double f_high_hz) {
    if (!(f_low_hz > 0) || !(f_high_hz > f_low_hz))
        throw model_error("the Djordjevic-Sarkar band needs 0 < f_low < f_high (" + text(f_low_hz) +
                          " Hz to " + text(f_high_hz) + " Hz)");
    if (!(f_ref_hz > 0))
        throw model_error("the Djordjevic-Sarkar model needs the frequency of er and tand "
                          "above zero");
    const double w1 = 2 * pi * f_low_hz;
    const double w2 = 2 * pi * f_high_hz;
    const double ws = 2 * pi * f_ref_hz;
    const double span = std::log(w2 / w1);
    const double per_delta_real = log_magnitude(ws, w1, w2) / span;
    const double per_delta_loss = loss_angle(ws, w1, w2) / span;
    // The loss depends on delta alone, so it is solved first and er_inf follows. For er 4.3 and
    // tand 0.02 at 1 GHz over 1 kHz to 1 THz, delta is about 1.14 and er_inf about 3.92.
    const double delta = er * tand / per_delta_loss;
    const double er_inf = er - delta * per_delta_real;
    // The negated comparison also rejects NaN, and the finiteness test catches a delta of minus
    // infinity, which would make er_inf pass.
    if (!(er_inf >= 1) || !std::isfinite(delta))
        throw model_error("the Djordjevic-Sarkar model cannot hold er " + text(er) + " with tand " +
                          text(tand) + " at " + text(f_ref_hz) + " Hz over " + text(f_low_hz) +
                          " Hz to " + text(f_high_hz) +
                          " Hz: the permittivity at high frequency would fall below 1");
    return {er_inf, delta, w1, w2};
}

permittivity permittivity_at(const djordjevic_sarkar& m, double f_hz) {
    const double w = 2 * pi * f_hz;
    const double k = m.delta_er / std::log(m.omega2_rad_per_s / m.omega1_rad_per_s);
    const double real = m.er_inf + k * log_magnitude(w, m.omega1_rad_per_s, m.omega2_rad_per_s);
    const double loss = k * loss_angle(w, m.omega1_rad_per_s, m.omega2_rad_per_s);
    return {real, loss / real};
}

} // namespace lines
