// The dialog's own closed forms, in its single precision and with its rounding points:
// no thickness, dispersion or loss. Inputs are taken the way the dialog reads them (h and W
// in millimetres, f in GHz, the phase in degrees, each rounded to single precision).
#pragma once

#include <optional>
#include <string>

namespace mline {

struct classic_line {
    float eeff;
    float zc_ohm;
};
// er >= 1, h and W > 0 (metres).
classic_line classic_analysis(double er, double h_m, double w_m);

struct classic_design {
    double w_m;          // the width as synthesised, unrounded
    classic_line check;  // the analysis of the width rounded to single precision
    float error_percent; // the dialog's relative impedance error
};
// Empty with why_not set when the closed form gives no usable width for the target (too
// low an impedance gives a negative width; too high a one overflows its exponentials).
std::optional<classic_design> classic_synthesis(double er, double h_m, double z0_ohm,
                                                std::string& why_not);

struct classic_phase {
    double len_m;
    float wavelength_m;
};
// The length for a phase at f on the line of effective permittivity eeff, and the guided
// wavelength; f = 0 gives infinities as in the dialog.
classic_phase classic_phase_length(float eeff, double f_hz, double phase_deg);

// The dialog's speed of light.
inline constexpr double classic_speed_of_light_m_per_s = 3.0e8;

} // namespace mline
