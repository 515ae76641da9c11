// Effective permittivity and impedance at a frequency: the dispersion models. Both take the
// physical ratio u = W/h with the quasi-static values (which include the thickness); at
// f = 0 they return the quasi-static values.
#pragma once

#include "lines/microstrip/quasi_static.hpp"

namespace lines {

struct dispersed_line {
    double z0_ohm;
    double eeff;
};

// The effective permittivity after
//   M. Kirschning and R. H. Jansen, "Accurate model for effective dielectric constant of
//   microstrip with validity up to millimetre-wave frequencies", Electronics Letters 18(6),
//   pp. 272-273, 1982:
//   εeff(f) = εr − (εr − εeff)/(1 + P),   P = P1 P2 ((0.1844 + P3 P4) fn)^1.5763,
// and the impedance after
//   R. H. Jansen and M. Kirschning, "Arguments and an accurate model for the power-current
//   formulation of microstrip characteristic impedance", Archiv für Elektronik und
//   Übertragungstechnik (AEÜ) 37(3/4), pp. 108-112, 1983:
//   Z0(f) = Z0 (R13/R14)^R17, with the auxiliary terms R1 to R17 of that paper,
// both in the papers' symbols, with the normalised frequency fn = f·h in GHz·mm. R1, R2 and
// R6 are capped at 20, which keeps exp(−R) finite and changes nothing in the range. The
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

// The range the two papers state for the models (εeff(f) within 0.6 % there):
// 0.1 <= u <= 100, 1 <= er <= 20, f·h <= 25 GHz·mm.
bool kirschning_jansen_in_range(double u, double er, double f_hz, double h_m);

// The normalised frequency fn = f·h in GHz·mm of Kirschning and Jansen (1982) and Jansen
// and Kirschning (1983).
inline double normalised_frequency_ghz_mm(double f_hz, double h_m) {
    return f_hz * h_m * 1e-6;
}

// The dispersion of Hammerstad and Jensen, "Accurate models for microstrip computer-aided
// design", IEEE MTT-S International Microwave Symposium Digest, 1980, pp. 407-409:
//   εeff(f) = εr − (εr − εeff)/(1 + G (f/fp)²),   fp = Z0/(2 μ0 h),
//   G = π²/12 (εr − 1)/εeff sqrt(2π Z0/η0),
//   Z0(f) = Z0 sqrt(εeff/εeff(f)) (εeff(f) − 1)/(εeff − 1).
dispersed_line hammerstad_jensen_dispersion(double er, double h_m, quasi_static_line qs,
                                            double f_hz);

} // namespace lines
