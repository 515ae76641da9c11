// The substrate's permittivity against frequency. The constant model holds er and tanδ at
// every frequency; the wideband model of Djordjevic and Sarkar is causal: its real part
// falls with frequency by the amount its loss requires.
#pragma once

namespace lines {

// The complex relative permittivity ε' − jε'' as a line model reads it.
struct permittivity {
    double er;   // ε'
    double tand; // ε''/ε'
};

// A. R. Djordjevic, R. M. Biljic, V. D. Likar-Smiljanic, T. K. Sarkar, "Wideband
// frequency-domain characterization of FR-4 and time-domain causality", IEEE Trans.
// Electromagnetic Compatibility 43(4), pp. 662-667, 2001. A continuous distribution of
// relaxations between ω1 and ω2, written with natural logarithms:
//   ε(ω) = ε∞ + Δε / ln(ω2/ω1) · ln((ω2 + jω)/(ω1 + jω)),
// so that ε(0) = ε∞ + Δε and ε(∞) = ε∞. Between the two corners the loss tangent is nearly
// flat and ε' falls by about (2/π)·ε''·ln 10 per decade; outside them the loss vanishes.
struct djordjevic_sarkar {
    double er_inf;
    double delta_er;
    double omega1_rad_per_s;
    double omega2_rad_per_s;
};

// The default band of the model: 1 kHz to 1 THz, wider than any board line is run over, so
// that the loss tangent is flat across the frequencies of interest.
inline constexpr double djordjevic_sarkar_default_f_low_hz = 1e3;
inline constexpr double djordjevic_sarkar_default_f_high_hz = 1e12;

// The model whose ε' and tanδ at f_ref are er and tand, over the band f_low to f_high.
// Throws model_error when the band is empty, f_ref is not above zero, or the loss is too
// large for the permittivity (ε∞ would fall below 1).
djordjevic_sarkar fit_djordjevic_sarkar(double er, double tand, double f_ref_hz, double f_low_hz,
                                        double f_high_hz);

permittivity permittivity_at(const djordjevic_sarkar& m, double f_hz);

} // namespace lines
