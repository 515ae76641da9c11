/*
 * Joins the quasi-static, dispersion, loss and propagation formulas into one set of values per
 * frequency. A prepared_line computes the quasi-static values and dispersion coefficients on
 * construction, and its const methods then only read them. impedance_at_ohm takes the shorter path
 * to Z0 alone, for callers that change the geometry at each call.
 */
#include "lines/microstrip/line_analysis.hpp"

#include "lines/microstrip/losses.hpp"

namespace lines {

// kj_ is built from qs_, so qs_ must stay declared before it in the class.
prepared_line::prepared_line(const line_geometry& g, const line_materials& m, dispersion_model d)
    : g_(g), m_(m), d_(d), qs_(quasi_static(g.er, g.w_m, g.h_m, g.t_m)),
      kj_(g.w_m / g.h_m, g.er, g.h_m, qs_) {}

line_values prepared_line::at(double f_hz) const {
    line_values v{};
    v.qs = qs_;
    switch (d_) {
    case dispersion_model::kirschning_jansen:
        v.at_f = kj_.at(f_hz);
        break;
    case dispersion_model::hammerstad_jensen:
        v.at_f = hammerstad_jensen_dispersion(g_.er, g_.h_m, qs_, f_hz);
        break;
    case dispersion_model::none:
        v.at_f = {qs_.z0_ohm, qs_.eeff};
        break;
    }
    // Both losses start from the quasi-static values, while wavelength, delay and the
    // per-unit-length values below use the dispersed ones.
    v.alpha_c_np_per_m =
        conductor_loss_np_per_m(qs_, g_.w_m, g_.t_m, m_.rho_ohm_m, m_.surface(), f_hz);
    v.alpha_d_np_per_m = dielectric_loss_np_per_m(qs_, g_.er, m_.tand, f_hz);
    v.wavelength_m = guided_wavelength_m(v.at_f.eeff, f_hz);
    v.delay_s_per_m = delay_s_per_m(v.at_f.eeff);
    v.rlgc =
        per_unit_length_values(v.at_f.z0_ohm, v.at_f.eeff, v.alpha_c_np_per_m, v.alpha_d_np_per_m);
    return v;
}

range_flags prepared_line::out_of_range(double f_hz) const {
    const double u = g_.w_m / g_.h_m;
    range_flags r;
    r.quasi_static = !quasi_static_in_range(u, g_.er);
    // At f = 0 no dispersion model is used: the values are the quasi-static ones.
    r.kirschning_jansen = d_ == dispersion_model::kirschning_jansen && f_hz > 0 &&
                          !kirschning_jansen_in_range(u, g_.er, f_hz, g_.h_m);
    // A thin strip or a perfect conductor has zero conductor loss here, so its thickness raises no
    // flag.
    r.conductor_thickness =
        g_.t_m > 0 && m_.rho_ohm_m > 0 && !conductor_loss_in_range(g_.t_m, m_.rho_ohm_m, f_hz);
    return r;
}

double impedance_at_ohm(const line_geometry& g, dispersion_model d, double f_hz) {
    const quasi_static_line qs = quasi_static(g.er, g.w_m, g.h_m, g.t_m);
    switch (d) {
    case dispersion_model::kirschning_jansen:
        // Returning early spares building the coefficients for a result that would be the static
        // one anyway.
        if (f_hz == 0) return qs.z0_ohm;
        return kirschning_jansen(g.w_m / g.h_m, g.er, g.h_m, qs).at(f_hz).z0_ohm;
    case dispersion_model::hammerstad_jensen:
        return hammerstad_jensen_dispersion(g.er, g.h_m, qs, f_hz).z0_ohm;
    case dispersion_model::none:
        break;
    }
    return qs.z0_ohm;
}

} // namespace lines
