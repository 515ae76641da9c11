// Even- and odd-mode values of a coupled microstrip pair at a frequency.
#pragma once

#include "lines/microstrip/coupled_microstrip_static.hpp"
#include "lines/microstrip/dispersion.hpp"

namespace lines {

struct coupled_dispersed_modes {
    dispersed_line even;
    dispersed_line odd;
};

// M. Kirschning and R. H. Jansen, IEEE Trans. MTT-32, pp. 83-90, 1984 (corrected in
// MTT-33, p. 288, 1985): the even- and odd-mode effective permittivities (their terms P1 to
// P15, with P1 to P4 of the single line of Kirschning and Jansen 1982) and impedances (Q0 to
// Q29; Q0 is R17 of the single line of Jansen and Kirschning 1983, and the odd mode's
// impedance is written about the single line's Z_L(f)). u is the physical W/h, as for the
// single line; the static values include the thickness. The terms that do not depend on the
// frequency are computed once. At f = 0 the static values return.
class coupled_kirschning_jansen {
  public:
    coupled_kirschning_jansen(double u, double g, double er, double h_m,
                              coupled_static_modes statics, quasi_static_line single);
    coupled_dispersed_modes at(double f_hz) const;

  private:
    kirschning_jansen single_;
    double u_, er_, h_m_;
    coupled_static_modes s_;
    double ln_eeff_even_s_;
    // the permittivities
    double p1_const_, p2_, p3_const_, p4_, p5_, p7_g_, p8_, p9_atan_, p11_atan_, p12_u_, p13_exp_;
    // the even impedance
    double q11_, q12_g_, q15_const_, q15_u_, q16_factor_, q17_u_, q18_, q19_const_, q20_factor_,
        de_const_, pe_er_;
    // the odd impedance
    double q22_a_, q22_b_, q23_const_, q24_const_, q25_const_, g22_;
};

// The stated range of the dispersion equations: f·h <= 15 GHz·mm.
bool coupled_dispersion_in_range(double f_hz, double h_m);

// Hammerstad and Jensen's dispersion (1980) applied to each mode with the mode impedances
// that W. J. Getsinger gives a coupled pair, Ze/2 for the even and 2·Zo for the odd mode
// ("Dispersion of parallel-coupled microstrip", IEEE Trans. MTT-21, no. 3, pp. 144-145,
// Mar. 1973).
coupled_dispersed_modes coupled_hammerstad_jensen(double er, double h_m, coupled_static_modes s,
                                                  double f_hz);

} // namespace lines
