// Line design: width synthesis for a desired impedance, its check by the analysis, and the
// length of line for a phase shift.
#pragma once

#include "classic/closed_forms.hpp"

// The strip width in metres (unrounded) for substrate er and h (metres) and impedance z0
// (ohms): the narrow-strip synthesis, replaced by the wide-strip one when it gives
// W / h > 2. Pure apart from the elementary functions, which end the run on an
// out-of-domain argument or an overflowing exponential.
double synthesize_width(float er, float h, float z0);

using classic::phase_line;
using classic::relative_error_percent;

// Length of line for a phase shift phi (radians) at frequency f (Hz) on a line of
// effective permittivity eeff, and the guided wavelength there.
phase_line phase_length(float eeff, float f, float phi);

// The design job after its three questions: prints the width and the relative error, asks
// whether the phase length is wanted and, on answer 1, asks for frequency and phase and
// prints length and wavelength. h in metres.
void design_microstrip(const float& er, const float& h, const float& z0);
