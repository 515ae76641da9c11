// Quasi-static impedance and effective permittivity of a microstrip with a strip of finite
// thickness (Hammerstad and Jensen).
#pragma once

namespace lines {

// Impedance in ohms of a strip of width-to-height ratio x in air.
double air_impedance_ohm(double x);

// Effective permittivity of an infinitely thin strip of ratio x on a substrate of er.
double thin_strip_eeff(double x, double er);

// Width ratios of the thickness correction: u1 for the air line, ur for the substrate.
struct corrected_ratios {
    double u1;
    double ur;
};
// t_over_h = 0 leaves both at u.
corrected_ratios thickness_corrected_ratios(double u, double t_over_h, double er);

struct quasi_static_line {
    double z0_ohm;
    double eeff;
};
quasi_static_line quasi_static(double er, double w_m, double h_m, double t_m);

// The authors' stated accuracy holds for 0.01 <= W/h <= 100 and er <= 128.
bool quasi_static_in_range(double u, double er);

} // namespace lines
