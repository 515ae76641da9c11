// One line analysed at one frequency: quasi-static values, dispersion, losses, propagation
// and per-unit-length values together, with the models' range checks.
#pragma once

#include "lines/dispersion.hpp"
#include "lines/line_family.hpp"
#include "lines/line_section.hpp"
#include "lines/quasi_static.hpp"

namespace lines {

struct line_geometry {
    double er;
    double h_m;
    double w_m;
    double t_m; // 0: a thin strip
};

struct line_materials {
    double tand = 0;
    double rho_ohm_m = 0; // 0: a perfect conductor
    double roughness_rms_m = 0;
};

struct line_values {
    quasi_static_line qs;
    dispersed_line at_f;
    double alpha_c_np_per_m;
    double alpha_d_np_per_m;
    double wavelength_m;
    double delay_s_per_m;
    per_unit_length rlgc;
};

// Which stated ranges a point lies outside (the values are less accurate), and where the
// models do not hold at all (the values mean nothing).
struct range_flags {
    bool quasi_static = false;
    bool kirschning_jansen = false;
    bool conductor_thickness = false;
    // The quasi-static effective permittivity leaves [1, er]: far below the stated range in
    // W/h (about 1e-9), a(u) of the permittivity formula turns negative and E(u) grows
    // without bound.
    bool permittivity_unbounded = false;
    // t > h: the thickness correction describes a strip thinner than its substrate.
    bool strip_thicker_than_substrate = false;
};

// The frequency-independent part of a line, prepared once for any number of frequencies.
class prepared_line {
  public:
    prepared_line(const line_geometry& g, const line_materials& m, dispersion_model d);
    line_values at(double f_hz) const;
    range_flags out_of_range(double f_hz) const;
    const quasi_static_line& quasi_static_values() const { return qs_; }

  private:
    line_geometry g_;
    line_materials m_;
    dispersion_model d_;
    quasi_static_line qs_;
    kirschning_jansen kj_;
};

// Z0(f) alone: what synthesis solves.
double impedance_at_ohm(const line_geometry& g, dispersion_model d, double f_hz);

} // namespace lines
