// The dialog's unit conversions, each rounded to single precision as the value is stored
// back into its variable.
#pragma once

#include "classic/round_to_float.hpp"

namespace classic {

// Millimetres as typed to metres.
inline float mm_to_metres(float mm) {
    return round_to_float(mm * static_cast<double>(0.001f));
}
// Degrees as typed to radians: pi times the angle, then divided by 180.
inline float degrees_to_radians(float degrees) {
    return round_to_float(static_cast<double>(3.1415927f) * degrees / 180);
}
// GHz as typed to Hz.
inline float ghz_to_hz(float ghz) {
    return round_to_float(ghz * 1.0e9);
}

} // namespace classic
