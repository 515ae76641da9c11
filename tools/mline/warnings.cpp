/*
 * Turns the range flags of a point into messages, at two levels of severity. model_refusal returns
 * the reason a point must be dropped, while run_warnings::check only tells of reduced accuracy and
 * leaves the point usable. Both read flags set beforehand and test no range themselves. Every
 * warning passes through once, which keeps the state of what has been said.
 */
#include "tools/mline/warnings.hpp"

#include <cstdio>

#include "lines/dispersion.hpp"
#include "lines/losses.hpp"
#include "tools/mline/number_text.hpp"

namespace mline {

namespace {

std::string six_digits(double x) {
    std::string s;
    append_six_digits(s, x);
    return s;
}

} // namespace

// The kind indexes said_ directly, so it must be an enumerator below kind_count. The first text
// given for a kind wins; later ones are dropped even if their numbers differ.
void run_warnings::once(int kind, const std::string& text) {
    if (said_[kind]) return;
    said_[kind] = true;
    if (record_) {
        record_->emplace_back(kind, text);
        return;
    }
    std::fprintf(stderr, "mline: warning: %s\n", text.c_str());
}

std::optional<std::string> model_refusal(const lines::line_geometry& g,
                                         const lines::quasi_static_line& qs,
                                         const lines::range_flags& flags) {
    // Tested first, so a point with both flags set is refused for its thickness alone.
    if (flags.strip_thicker_than_substrate)
        return "the strip (t " + shortest(g.t_m) + " m) is thicker than the substrate (h " +
               shortest(g.h_m) +
               " m): the thickness correction of Hammerstad and Jensen holds for a strip "
               "thinner than its substrate";
    if (flags.permittivity_unbounded)
        return "the Hammerstad-Jensen quasi-static model does not hold at W/h " +
               six_digits(g.w_m / g.h_m) + ": its effective permittivity " + six_digits(qs.eeff) +
               " lies outside 1 to er " + shortest(g.er) +
               " (its stated range is 0.01 <= W/h <= 100)";
    return std::nullopt;
}

void run_warnings::check(const lines::line_geometry& g, const lines::line_materials& m,
                         const lines::range_flags& flags, double f_hz) {
    // The texts below are built before once can drop them, so this return spares points within
    // range the formatting.
    if (!flags.quasi_static && !flags.kirschning_jansen && !flags.conductor_thickness) return;
    const std::string u = shortest(g.w_m / g.h_m);
    if (flags.quasi_static)
        once(quasi_static_range,
             "the Hammerstad-Jensen quasi-static model is outside its stated range "
             "(0.01 <= W/h <= 100, er <= 128) at W/h " +
                 u + ", er " + shortest(g.er) + ": the values are less accurate");
    if (flags.kirschning_jansen)
        once(dispersion_range, "the Kirschning-Jansen dispersion model is outside its stated range "
                               "(0.1 <= W/h <= 100, 1 <= er <= 20, f*h <= 25 GHz*mm) at W/h " +
                                   u + ", er " + shortest(g.er) + ", f*h " +
                                   shortest(lines::normalised_frequency_ghz_mm(f_hz, g.h_m)) +
                                   " GHz*mm: the values are less accurate");
    // Not exclusive with the ranges above: one point can raise all three warnings, in this order.
    if (flags.conductor_thickness)
        once(conductor_thickness,
             "the conductor loss model needs a strip at least 3 skin depths thick; at " +
                 shortest(f_hz) + " Hz the skin depth is " +
                 shortest(lines::skin_depth_m(m.rho_ohm_m, f_hz)) + " m and t is " +
                 shortest(g.t_m) + " m: the conductor loss is underestimated");
}

} // namespace mline
