#include "lines/section.hpp"

#include <cmath>

namespace lines {

mode_propagation mode_at(const mode_values& m, double f_hz) {
    return {m.z0_ohm, m.alpha_c_np_per_m + m.alpha_d_np_per_m,
            phase_constant_rad_per_m(m.eeff, f_hz)};
}

two_port uniform_section_sparams(const mode_propagation& m, double len_m, double zref_ohm) {
    const double gamma_ref = (m.zc_ohm - zref_ohm) / (m.zc_ohm + zref_ohm);
    // exp(−αℓ) underflows to zero for a long lossy section: the limit, not a NaN.
    const double decay = std::exp(-m.alpha_np_per_m * len_m);
    const double phase = m.beta_rad_per_m * len_m;
    const std::complex<double> p = decay * std::complex<double>(std::cos(phase), -std::sin(phase));
    const std::complex<double> p2 = p * p;
    const std::complex<double> den = 1.0 - gamma_ref * gamma_ref * p2;
    const std::complex<double> s11 = gamma_ref * (1.0 - p2) / den;
    const std::complex<double> s21 = (1 - gamma_ref * gamma_ref) * p / den;
    return {s11, s21, s21, s11};
}

four_port coupled_section_sparams(const mode_propagation& even, const mode_propagation& odd,
                                  double len_m, double zref_ohm) {
    const two_port e = uniform_section_sparams(even, len_m, zref_ohm);
    const two_port o = uniform_section_sparams(odd, len_m, zref_ohm);
    const std::complex<double> a = (e.s11 + o.s11) / 2.0, b = (e.s11 - o.s11) / 2.0;
    const std::complex<double> c = (e.s21 + o.s21) / 2.0, d = (e.s21 - o.s21) / 2.0;
    return {{{a, b, c, d}, {b, a, d, c}, {c, d, a, b}, {d, c, b, a}}};
}

four_port mixed_mode_sparams(const four_port& s) {
    const double r = 1 / std::sqrt(2.0);
    const double m[4][4] = {{r, -r, 0, 0}, {0, 0, r, -r}, {r, r, 0, 0}, {0, 0, r, r}};
    four_port ms{}, out{};
    for (int i = 0; i < 4; ++i) // M S
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                ms[i][j] += m[i][k] * s[k][j];
    for (int i = 0; i < 4; ++i) // (M S) Mᵀ
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                out[i][j] += ms[i][k] * m[j][k];
    return out;
}

} // namespace lines
