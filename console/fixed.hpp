// Fixed-point editing F w.d of a single-precision value, decided on its exact binary value.
#pragma once

// Writes exactly w characters (w >= 1, d >= 0) to out; no terminating zero. Pure.
void vex_edit_fixed(float value, int w, int d, char* out);
