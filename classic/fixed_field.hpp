// Fixed-point editing F w.d of a single-precision value, decided on its exact binary value:
// the field of the dialog's output statements and of mline's classic table.
#pragma once

namespace classic {

// Writes exactly w characters (w >= 1, d >= 0) to out; no terminating zero. Pure.
void edit_fixed(float value, int w, int d, char* out);

} // namespace classic
