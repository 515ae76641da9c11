// One line analysed at one frequency: quasi-static values, dispersion, losses, propagation
// and per-unit-length values together, with the models' range checks.
#pragma once

#include "lines/line_family.hpp"
#include "lines/microstrip/dispersion.hpp"
#include "lines/microstrip/quasi_static.hpp"
#include "lines/propagation.hpp"
#include "lines/roughness_models.hpp"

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
    // The roughness model, and the nodules that the Huray model reads.
    roughness_model roughness = roughness_model::hammerstad;
    double nodule_radius_m = 0;
    double nodule_surface_ratio = 0;

    surface_roughness surface() const {
        return {roughness, roughness_rms_m, nodule_radius_m, nodule_surface_ratio};
    }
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

// Which stated ranges a point lies outside.
struct range_flags {
    bool quasi_static = false;
    bool kirschning_jansen = false;
    bool conductor_thickness = false;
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
