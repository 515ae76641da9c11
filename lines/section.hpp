// The four-port of a uniform section of a symmetric coupled pair between real reference
// impedances, from its two modes, and the mixed-mode form of a four-port. Each mode is a
// two-port of propagation.hpp, which is written with exp(−γℓ) past 20 Np, so that a long or
// very lossy section gives its limit (S21 → 0, S11 → (Zc − Zr)/(Zc + Zr)) and never
// overflows.
#pragma once

#include <array>
#include <complex>

#include "lines/line_family.hpp"
#include "lines/propagation.hpp"

namespace lines {

// One mode of propagation along a section: its (real) impedance and γ = α + jβ.
struct mode_propagation {
    double zc_ohm;
    double alpha_np_per_m;
    double beta_rad_per_m;
};

// The mode of a line_result at f: β = 2π f √εeff / c0, α = α_c + α_d.
mode_propagation mode_at(const mode_values& m, double f_hz);

using four_port = std::array<std::array<std::complex<double>, 4>, 4>;

// The four-port of a symmetric coupled pair of length len_m, each port referred to
// zref_ohm. Ports: 1 and 2 at the near end on strips 1 and 2, 3 and 4 at the far end on
// strips 1 and 2 (s[i][j] is S(i+1)(j+1)). The even and odd modes are uncoupled two-ports
// with the same reference on each strip (the even- and odd-mode decomposition of a symmetric
// four-port: J. Reed and G. J. Wheeler, "A method of analysis of symmetrical four-port
// networks", IRE Trans. MTT-4, no. 4, pp. 246-252, Oct. 1956), so with A = (S11e + S11o)/2,
// B = (S11e − S11o)/2, C = (S21e + S21o)/2, D = (S21e − S21o)/2:
//   S = [[A, B, C, D], [B, A, D, C], [C, D, A, B], [D, C, B, A]]
// (B: near-end crosstalk, C: through, D: far-end crosstalk).
// Each mode is the section of line_section_sparams(zc, α, β, ℓ, Zr): the formula sheet's
// real impedance.
four_port coupled_section_sparams(const mode_propagation& even, const mode_propagation& odd,
                                  double len_m, double zref_ohm);

// The same from the pair's per-unit-length matrices (the convention of
// coupled_stripline.hpp: equal diagonals, so the modes are (1, 1) and (1, −1) for all four):
// each mode is the telegrapher's section of X11 ± X12 with its complex impedance
// √(Z'/Y') (line_section_sparams of per_unit_length), which is the exact solution of the
// pair's equations, whatever the loss: the modal decomposition of the multiconductor line's
// equations (C. R. Paul, "Analysis of Multiconductor Transmission Lines", Wiley, 1994), whose
// modal matrix for equal diagonals is the same for Z' and Y'.
four_port coupled_section_sparams(const rlgc_matrices& m, double f_hz, double len_m,
                                  double zref_ohm);

// The mixed-mode form of a four-port numbered as above, with the differential port d1 on
// ports (1, 2), d2 on (3, 4), and the common ports c1, c2 likewise: with the orthogonal
//   M = (1/√2) [[1, −1, 0, 0], [0, 0, 1, −1], [1, 1, 0, 0], [0, 0, 1, 1]],
// Smm = M S Mᵀ, ordered (d1, d2, c1, c2): Sdd is the block of rows and columns 0-1, Sdc rows
// 0-1 and columns 2-3, Scd rows 2-3 and columns 0-1, Scc rows and columns 2-3 (D. E.
// Bockelman and W. R. Eisenstadt, "Combined differential and common-mode scattering
// parameters: theory and simulation", IEEE Trans. MTT-43 (July 1995), pp. 1530-1539).
// The differential reference is then 2 Zr and the common one Zr/2.
four_port mixed_mode_sparams(const four_port& s);

} // namespace lines
