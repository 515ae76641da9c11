/*
 * Builds the scattering matrix of a symmetric coupled pair from two independent two-ports, one per
 * mode. Both coupled_section_sparams overloads solve the even and odd modes with
 * line_section_sparams and join them in pair_from_modes; mode_at prepares the input of the first
 * overload. mixed_mode_sparams then recasts a four-port in differential and common ports.
 */
#include "lines/section.hpp"

#include <cmath>

namespace lines {

mode_propagation mode_at(const mode_values& m, double f_hz) {
    return {m.z0_ohm, m.alpha_c_np_per_m + m.alpha_d_np_per_m,
            phase_constant_rad_per_m(m.eeff, f_hz)};
}

namespace {

// Half sums stay on the driven strip and half differences cross to the other, so identical modes
// give b = d = 0 and no coupling. Reading s11 and s21 alone relies on each section being
// reciprocal and the same from both ends.
four_port pair_from_modes(const two_port& e, const two_port& o) {
    const std::complex<double> a = (e.s11 + o.s11) / 2.0, b = (e.s11 - o.s11) / 2.0;
    const std::complex<double> c = (e.s21 + o.s21) / 2.0, d = (e.s21 - o.s21) / 2.0;
    return {{{a, b, c, d}, {b, a, d, c}, {c, d, a, b}, {d, c, b, a}}};
}

} // namespace

four_port coupled_section_sparams(const mode_propagation& even, const mode_propagation& odd,
                                  double len_m, double zref_ohm) {
    const two_port e = line_section_sparams(even.zc_ohm, even.alpha_np_per_m, even.beta_rad_per_m,
                                            len_m, zref_ohm);
    const two_port o =
        line_section_sparams(odd.zc_ohm, odd.alpha_np_per_m, odd.beta_rad_per_m, len_m, zref_ohm);
    return pair_from_modes(e, o);
}

four_port coupled_section_sparams(const rlgc_matrices& m, double f_hz, double len_m,
                                  double zref_ohm) {
    // Takes +1 for the even mode and −1 for the odd. Only m11 and m12 are read, so the result
    // holds only for equal diagonals.
    auto modal = [&](double sign) {
        return per_unit_length{
            m.r_ohm_per_m.m11 + sign * m.r_ohm_per_m.m12, m.l_h_per_m.m11 + sign * m.l_h_per_m.m12,
            m.g_s_per_m.m11 + sign * m.g_s_per_m.m12, m.c_f_per_m.m11 + sign * m.c_f_per_m.m12};
    };
    return pair_from_modes(line_section_sparams(modal(1), f_hz, len_m, zref_ohm),
                           line_section_sparams(modal(-1), f_hz, len_m, zref_ohm));
}

four_port mixed_mode_sparams(const four_port& s) {
    const double r = 1 / std::sqrt(2.0);
    const double m[4][4] = {{r, -r, 0, 0}, {0, 0, r, -r}, {r, r, 0, 0}, {0, 0, r, r}};
    four_port ms{}, out{};
    for (int i = 0; i < 4; ++i) // M S
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                ms[i][j] += m[i][k] * s[k][j];
    // Indexing m[j][k] rather than m[k][j] is what applies the transpose.
    for (int i = 0; i < 4; ++i) // (M S) Mᵀ
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                out[i][j] += ms[i][k] * m[j][k];
    return out;
}

} // namespace lines
