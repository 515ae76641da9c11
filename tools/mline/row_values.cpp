/*
 * Carries values between a run's point, the line models and the output row. geometry_of and
 * materials_of gather a point's inputs, line_cache keeps the last prepared line for points that
 * share them, and one of two fill functions writes the outcome into the row, depending on the
 * model. The warnings cover inputs that have no effect.
 */
#include "tools/mline/row_values.hpp"

#include <cmath>

#include "lines/constants.hpp"

namespace mline {

namespace {

// Exact comparison is meant for a cache key: any change in an input counts, and a NaN never
// matches, so it prepares the line anew.
bool same_line(const lines::line_geometry& a, const lines::line_geometry& b) {
    return a.er == b.er && a.h_m == b.h_m && a.w_m == b.w_m && a.t_m == b.t_m;
}

bool same_materials(const lines::line_materials& a, const lines::line_materials& b) {
    return a.tand == b.tand && a.rho_ohm_m == b.rho_ohm_m && a.roughness_rms_m == b.roughness_rms_m;
}

} // namespace

// The width is passed apart from the point, so a width that is not the point's input can be used.
lines::line_geometry geometry_of(const point& p, double w_m) {
    return {at(p, input::er), at(p, input::h), w_m, at(p, input::t)};
}

lines::line_materials materials_of(const point& p) {
    return {at(p, input::tand), at(p, input::rho), at(p, input::rough)};
}

// The reference holds until a call with another geometry or other materials replaces the line.
const lines::prepared_line& line_cache::get(const lines::line_geometry& g,
                                            const lines::line_materials& m,
                                            lines::dispersion_model d) {
    if (!line_ || !same_line(g, g_) || !same_materials(m, m_)) {
        // Built before the key is stored: if the construction throws, the old line and its old key
        // still belong together.
        line_ = std::make_unique<lines::prepared_line>(g, m, d);
        g_ = g;
        m_ = m;
    }
    return *line_;
}

// Fills the model's values of a line into the row (the inputs are already there).
void fill_model_values(result_row& r, const lines::line_values& v, double f_hz) {
    r.z0_static_ohm = v.qs.z0_ohm;
    r.eeff_static = v.qs.eeff;
    r.z0_ohm = v.at_f.z0_ohm;
    r.eeff = v.at_f.eeff;
    r.loss_conductor_db_per_m = v.alpha_c_np_per_m * lines::db_per_neper;
    r.loss_dielectric_db_per_m = v.alpha_d_np_per_m * lines::db_per_neper;
    r.wavelength_m = v.wavelength_m;
    r.delay_s_per_m = v.delay_s_per_m;
    r.phase_deg = lines::phase_constant_rad_per_m(v.at_f.eeff, f_hz) * r.len_m * (180 / lines::pi);
    r.r_ohm_per_m = v.rlgc.r_ohm_per_m;
    r.l_h_per_m = v.rlgc.l_h_per_m;
    r.g_s_per_m = v.rlgc.g_s_per_m;
    r.c_f_per_m = v.rlgc.c_f_per_m;
    // Uses the dB per metre set above, so it must follow them: 0.8 dB/m over a len_m of 0.05 is
    // 0.04 dB.
    r.loss_conductor_db = r.loss_conductor_db_per_m * r.len_m;
    r.loss_dielectric_db = r.loss_dielectric_db_per_m * r.len_m;
}

// The classic line's values: lossless, with the dialog's speed of light.
void fill_classic_values(result_row& r, const classic_line& c, double f_hz) {
    const double eeff = c.eeff;
    const double zc = c.zc_ohm;
    const double root = std::sqrt(eeff);
    r.z0_static_ohm = r.z0_ohm = zc;
    r.eeff_static = r.eeff = eeff;
    r.wavelength_m = classic_phase_length(c.eeff, f_hz, 0).wavelength_m;
    r.delay_s_per_m = root / classic_speed_of_light_m_per_s;
    r.phase_deg = r.len_m / r.wavelength_m * 360;
    // L' is the impedance times the delay and C' the delay over the impedance, so that sqrt(L'/C')
    // gives zc back. With eeff 4, 50 ohm and about 3e8 m/s, the delay is 6.67 ns/m, L' 333 nH/m
    // and C' 133 pF/m.
    r.l_h_per_m = zc * root / classic_speed_of_light_m_per_s;
    r.c_f_per_m = root / (zc * classic_speed_of_light_m_per_s);
}

// Only options that were given are named, joined into one warning; with none there is no warning.
void warn_classic_ignores(const run_inputs& in, run_warnings& warn) {
    std::string ignored;
    for (input i : {input::t, input::tand, input::rho, input::rough}) {
        if (!in.given(i)) continue;
        if (!ignored.empty()) ignored += ", ";
        ignored += spec_of(i).option;
    }
    if (!ignored.empty())
        warn.once(run_warnings::classic_ignores,
                  "--model classic has no thickness, dispersion or loss: " + ignored + " ignored");
}

void warn_loss_without_thickness(const point& p, run_warnings& warn) {
    // Written as a negation so that a NaN thickness warns too.
    if (at(p, input::rho) > 0 && !(at(p, input::t) > 0))
        warn.once(run_warnings::loss_without_thickness,
                  "the conductor loss needs a strip thickness (--t above 0): taken as zero");
}

} // namespace mline
