// Line analysis: effective permittivity and characteristic impedance from the geometry.
#pragma once

// h and w in metres (only their ratio matters). The closed form of classic/closed_forms.hpp;
// nothing is validated, but the square roots and logarithms end the run on an
// out-of-domain argument.
void analyze_microstrip(const float& er, const float& h, const float& w, float& eeff_out,
                        float& zc_out);
