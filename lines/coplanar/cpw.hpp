// Coplanar waveguide (cpw: a strip between two coplanar grounds on a substrate with nothing
// below it) and grounded coplanar waveguide (gcpw: a ground plane under the substrate) as
// solvers of the line family, one mode each:
// - static values by conformal mapping with partial capacitances, finite coplanar grounds
//   (ground_w_m > 0) and the thickness correction (lines/cpw_mapping.hpp);
// - dispersion of M. Y. Frankel, S. Gupta, J. A. Valdmanis and
//   G. A. Mourou, "Terahertz attenuation and dispersion characteristics of coplanar
//   transmission lines", IEEE Trans. MTT-39, no. 6, pp. 910-916, 1991;
// - conductor loss of Owyang and Wu, written as Wheeler's incremental-inductance rule on
//   the mapping so that it holds the finite substrate, finite grounds and the ground plane
//   of gcpw, with the surface's roughness factor; dielectric loss from the filling factor.
#pragma once

#include <memory>

#include "lines/line_family.hpp"

namespace lines {

// Frankel et al. (1991), eqs. (2)-(4) of their dispersion fit:
//     √εeff(f) = √εq + (√εr − √εq) / (1 + a (f/f_TE)^−1.8),
//     f_TE = c0 / (4 h √(εr − 1)), the cut-off of the substrate's lowest TE surface wave,
//     ln a = u ln(w/g) + v, u = 0.54 − 0.64 p + 0.015 p², v = 0.43 − 0.86 p + 0.54 p²,
//     p = ln(w/h),
// and the impedance with the line's inductance held: Z0(f) = Z0q √(εq / εeff(f)).
class frankel_dispersion {
  public:
    frankel_dispersion(double er, double w_m, double g_m, double h_m, double z0q_ohm,
                       double eeff_q);
    struct values {
        double z0_ohm, eeff;
    };
    values at(double f_hz) const;

  private:
    double z_air_ohm_, root_q_, root_span_, a_, ln_f_te_;
};

// Throws model_error when the cross-section is not a coplanar line the models can hold (a
// dimension not above zero, a strip as thick as the gap, --dispersion hammerstad-jensen).
std::unique_ptr<line_solver> make_cpw_solver(const line_section& section,
                                             const model_options& options);

} // namespace lines
