// The broadside-coupled stripline as a solver of the line family: two equal strips of width w
// on two layers between two ground planes, one above the other: h of dielectric from the
// lower plane to the lower strip, the layer gap s between the strips' facing faces, h_above
// from the upper strip to the upper plane, and the strips' centres a horizontal offset apart.
// TEM in one dielectric: εeff = εr for both modes; modes[0] is the even mode, modes[1] the
// odd mode (the pair is point-symmetric about the centre of the cross-section, which
// exchanges the strips, so that those are its modes whatever the offset).
//
// S. B. Cohn, "Characteristic impedances of broadside-coupled strip transmission lines",
// IRE Trans. Microwave Theory Tech. MTT-8 (Nov. 1960), pp. 633-637: for infinitely thin
// strips one above the other, centred between planes b apart and s apart, a modulus k with
//   w/b = (1/π) [ ln((1 + R)/(1 − R)) − (s/b) ln((1 + R/k)/(1 − R/k)) ],
//   R = √((k b/s − 1) / (b/(k s) − 1)),
// gives
//   √εr Z0e = (η0/2) K(k')/K(k),   √εr Z0o = (π η0/4) (s/b) / artanh k.
// Cohn's mapping treats the two edges of each strip as apart (each strip wide beside the
// gap): measured against the field solver it is within 0.4 % (Ze) and 0.01 % (Zo) for
// w >= s, 1.2 % at w = 0.7 s and 2.6 % at w = 0.5 s (tests/validation). S. Shelton's offset
// strips (IEEE Trans. MTT-14, Jan. 1966, pp. 7-15) reduce to it at no offset; his offset
// formulas are not implemented here: an offset pair, a pair nearer one plane and thick strips
// are the field solver's.
#pragma once

#include <memory>

#include "lines/line_family.hpp"
#include "lines/stripline/coupled_stripline_static.hpp"

namespace lines {

// Cohn's (1960) even- and odd-mode capacitances C/(ε0 εr) per strip of two thin strips of
// width w, s apart, centred between planes b apart (Z = η0/(√εr C)).
mode_capacitances cohn_broadside_capacitances(double w_m, double s_m, double b_m);

// Throws model_error, naming the quantity, when the cross-section is not a broadside pair the
// closed form holds: the stripline checks, a layer gap {layer-gap} not above zero, an offset,
// {h-above} other than {h}, thick strips, or strips narrower than half the layer gap (the last
// four name {solver} field).
std::unique_ptr<line_solver> make_broadside_stripline_solver(const line_section& section,
                                                             const model_options& options);

} // namespace lines
