// Effective permittivity and impedance at a frequency: the dispersion models. Both take the
// physical ratio u = W/h with the quasi-static values (which include the thickness); at
// f = 0 they return the quasi-static values.
#pragma once

#include "lines/quasi_static.hpp"

namespace lines {

struct dispersed_line {
    double z0_ohm;
    double eeff;
};

// Kirschning and Jansen for the permittivity, Jansen and Kirschning for the impedance. The
// terms that do not depend on the frequency are computed once, so that a frequency sweep
// of one line pays only for the frequency-dependent ones.
class kirschning_jansen {
  public:
    kirschning_jansen(double u, double er, double h_m, quasi_static_line qs);
    dispersed_line at(double f_hz) const { return at_with_exponent(f_hz).line; }

    // The values at f with the impedance's exponent R17, which Kirschning and Jansen's
    // coupled-line equations reuse (their Q0).
    struct point {
        dispersed_line line;
        double r17;
    };
    point at_with_exponent(double f_hz) const;

  private:
    double u_, er_, h_m_, eeff_s_, z0s_;
    double p1_const_, p2_, p3_const_, p4_;
    double r3_er_, r7_, r9_const_, r10_, r12_, r16_const_, ln_eeff_s_;
};

// Stated range: 0.1 <= u <= 100, 1 <= er <= 20, f·h <= 25 GHz·mm.
bool kirschning_jansen_in_range(double u, double er, double f_hz, double h_m);

// Normalised frequency f·h in GHz·mm.
inline double normalised_frequency_ghz_mm(double f_hz, double h_m) {
    return f_hz * h_m * 1e-6;
}

// Hammerstad and Jensen.
dispersed_line hammerstad_jensen_dispersion(double er, double h_m, quasi_static_line qs,
                                            double f_hz);

} // namespace lines
