/*
 * Computes the static impedance and effective permittivity of the even and odd modes from the
 * ratios u = w/h and g = s/h. The thickness is first turned into widened strips, each mode is then
 * evaluated from its own fits at those widths, and the odd mode last takes the side walls'
 * capacitance. With er = 1 the same path gives the air line, which the solver uses for its loss
 * derivatives.
 */
#include "lines/microstrip/coupled_microstrip_static.hpp"

#include <cmath>

#include "lines/constants.hpp"
#include "lines/line_family.hpp"

namespace lines {

namespace {

double square(double x) {
    return x * x;
}

// ln(g¹⁰ / (1 + (g/c)¹⁰)) without overflow for large g.
double ln_saturating_pow10(double g, double c) {
    // The ratio raised to the tenth power is at most 1 in either branch, and both give 10 ln c -
    // ln 2 at g = c.
    if (g <= c) return 10 * std::log(g) - std::log1p(std::pow(g / c, 10));
    return 10 * std::log(c) - std::log1p(std::pow(c / g, 10));
}

// Q4 of the even mode (Kirschning and Jansen 1984); Q2 is returned for the odd mode.
struct even_terms {
    double q2, q4;
};
even_terms even_q(double u, double g) {
    const double q1 = 0.8695 * std::pow(u, 0.194);
    const double q2 = 1 + 0.7519 * g + 0.189 * std::pow(g, 2.31);
    const double q3 =
        0.1975 + std::pow(16.6 + std::pow(8.4 / g, 6), -0.387) + ln_saturating_pow10(g, 3.4) / 241;
    const double eg = std::exp(-g);
    const double q4 = 2 * q1 / q2 / (eg * std::pow(u, q3) + (2 - eg) * std::pow(u, -q3));
    return {q2, q4};
}

// q carries the coupling: 0 leaves the single line's air impedance, positive raises it, negative
// lowers it. With 120 ohm, q = 0.5 gives about 143 ohm and q = -0.5 about 104 ohm.
double mode_air_impedance(double u, double q) {
    const double z_air = air_impedance_ohm(u);
    const double denominator = 1 - z_air * q / eta0_ohm;
    if (!(denominator > 0))
        throw model_error("{w}, {s}: the coupled-microstrip equations do not hold for this "
                          "strip width and gap");
    return z_air / denominator;
}

} // namespace

double coupled_even_eeff(double u, double g, double er) {
    const double g2 = g * g;
    // Equivalent single-strip width: near 2u for a closing gap and back to u for a wide one; u = g
    // = 1 gives 21/11 + 0.368 = 2.277.
    const double v = u * (20 + g2) / (10 + g2) + g * std::exp(-g);
    return thin_strip_eeff(v, er);
}

double coupled_odd_eeff(double u, double g, double er) {
    const double eeff = thin_strip_eeff(u, er);
    const double ao = 0.7287 * (eeff - (er + 1) / 2) * (1 - std::exp(-0.179 * u));
    const double bo = 0.747 * er / (0.15 + er);
    const double co = bo - (bo - 0.207) * std::exp(-0.414 * u);
    const double d0 = 0.593 + 0.694 * std::exp(-0.562 * u);
    return ((er + 1) / 2 + ao - eeff) * std::exp(-co * std::pow(g, d0)) + eeff;
}

double coupled_even_air_impedance_ohm(double u, double g) {
    return mode_air_impedance(u, even_q(u, g).q4);
}

double coupled_odd_air_impedance_ohm(double u, double g) {
    const even_terms e = even_q(u, g);
    const double q5 = 1.794 + 1.14 * std::log(1 + 0.638 / (g + 0.517 * std::pow(g, 2.43)));
    const double q6 = 0.2305 + ln_saturating_pow10(g, 5.8) / 281.3 +
                      std::log(1 + 0.598 * std::pow(g, 1.154)) / 5.1;
    const double q7 = (10 + 190 * g * g) / (1 + 82.3 * g * g * g);
    const double q8 = std::exp(-6.5 - 0.95 * std::log(g) - std::pow(g / 0.15, 5));
    const double q9 = std::log(q7) * (q8 + 1 / 16.5);
    // q4 and q5 / q2 both fade as the gap widens, so the odd mode too returns to the single line.
    const double q10 = e.q4 - q5 / e.q2 * std::exp(q6 * std::log(u) * std::pow(u, -q9));
    return mode_air_impedance(u, q10);
}

corrected_ratios coupled_thickness_widths(double u, double g, double t_over_h, double er) {
    // Without thickness odd_gap_width is 0 and the share below would divide by it.
    if (!(t_over_h > 0)) return {u, u};
    const corrected_ratios single = thickness_corrected_ratios(u, t_over_h, er);
    const double du = single.ur - u;
    // Near a half for a narrow gap, where Δt is large, and near the whole widening for a wide one.
    const double share = 1 - 0.5 * std::exp(-0.69 * du / odd_gap_width(g, t_over_h, er));
    return {u + share * (single.u1 - u), u + share * du};
}

double odd_gap_width(double g, double t_over_h, double er) {
    return odd_gap_capacitance(g, t_over_h) / er;
}

double odd_gap_capacitance(double g, double t_over_h) {
    return 2 * t_over_h / g;
}

coupled_static_modes coupled_quasi_static(double er, double w_m, double h_m, double t_m,
                                          double s_m) {
    const double u = w_m / h_m;
    const double g = s_m / h_m;
    const corrected_ratios r = coupled_thickness_widths(u, g, t_m / h_m, er);
    auto mode = [&](double (*eeff_of)(double, double, double), double (*z_air_of)(double, double)) {
        const double e = eeff_of(r.ur, g, er);
        const double z_ur = z_air_of(r.ur, g);
        const double ratio = r.u1 == r.ur ? 1.0 : z_air_of(r.u1, g) / z_ur;
        return quasi_static_line{z_ur / std::sqrt(e), e * square(ratio)};
    };
    const quasi_static_line even = mode(coupled_even_eeff, coupled_even_air_impedance_ohm);
    const quasi_static_line odd = mode(coupled_odd_eeff, coupled_odd_air_impedance_ohm);
    if (!(t_m > 0)) return {even, odd};
    // The odd mode's capacitances in units of ε0, in air and on the substrate, each with the
    // side walls' capacitance across the gap.
    const double gap = odd_gap_capacitance(g, t_m / h_m);
    // Inverts Z = η0/√(c c_air) and εeff = c/c_air before adding the walls. For Z = 50 ohm, εeff =
    // 4 and a gap term of 0.7, c_air goes from 3.77 to 4.47 and c from 15.07 to 15.77, leaving
    // 44.9 ohm and 3.53.
    const double c_air = eta0_ohm / (odd.z0_ohm * std::sqrt(odd.eeff)) + gap;
    const double c = eta0_ohm * std::sqrt(odd.eeff) / odd.z0_ohm + gap;
    return {even, {eta0_ohm / std::sqrt(c * c_air), c / c_air}};
}

bool coupled_static_in_range(double u, double g, double er) {
    return u >= 0.1 && u <= 10 && g >= 0.1 && g <= 10 && er >= 1 && er <= 18;
}

} // namespace lines
