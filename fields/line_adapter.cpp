/*
 * Turns a line section and the field options into a cross-section, solves it in the constructor,
 * and answers each frequency from that stored solution. The options are checked and applied first,
 * so a contradictory request is refused before any solving. At a frequency the solution's matrices
 * are reduced to one or two modes, and static microstrip values may then be scaled by a
 * closed-form dispersion model. The stored section must match the stored solution, because
 * dispersion, range notes and the model list read both.
 */
#include "fields/line_adapter.hpp"

#include "fields/modes.hpp"
#include "lines/constants.hpp"
#include "lines/microstrip/dispersion.hpp"
#include "lines/note_text.hpp"
#include "lines/roughness_models.hpp"

#include <cmath>
#include <cstdio>

namespace fields {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw lines::model_error(what);
}

} // namespace

cross_section line_cross_section(const line_geometry& geometry, const lines::line_section& s,
                                 const field_options& opt) {
    if (opt.mask && geometry.buried) fail("{mask-t}: a stripline has no surface to coat");
    if (opt.cover && geometry.buried) fail("{cover-h}: a stripline is already buried");
    if (opt.top_width_m && opt.etch_angle_deg) fail("{w-top} and {etch-angle}: give one of them");
    std::optional<double> top_width = opt.top_width_m;
    if (opt.etch_angle_deg) {
        const double a = *opt.etch_angle_deg;
        // Written as a negated test so that a NaN angle is refused too.
        if (!(a > 0 && a <= 90)) fail("{etch-angle}: the angle must lie in (0, 90] degrees");
        // Each side leans in by t / tan(a), so the top loses twice that: w = 100 um, t = 35 um and
        // a = 60 degrees give 100 - 70 / 1.732 = 59.6 um.
        top_width = s.w_m - 2 * s.t_m / std::tan(a * lines::pi / 180);
        // The tangent of a rounded pi/2 is large but finite, so a vertical side is set to exactly
        // w rather than left a rounding error away from it.
        if (a == 90) top_width = s.w_m;
        if (!(*top_width > 0)) fail("{etch-angle}: the strip's top face would vanish");
    }
    if (top_width && !(*top_width > 0)) fail("{w-top}: the top width must be > 0");

    // The cover's height is measured from the substrate's top face, where the strip's bottom face
    // lies, so it has to exceed the strip's thickness to bury it.
    if (opt.cover && !(opt.cover->h_m > s.t_m))
        fail("{cover-h}: the cover must be thicker than the strip");
    cross_section cs = geometry.build(s, top_width);
    if (opt.cover) {
        dielectric m = opt.cover->material;
        // Only negative values are replaced: a tand of 0 stays as given and makes a lossless cover
        // over a lossy substrate.
        if (m.er < 0) m.er = s.er;
        if (m.tand < 0) m.tand = s.tand;
        cs.layers.push_back({"cover", opt.cover->h_m, m});
    }
    if (opt.mask) cs.mask = opt.mask;
    if (opt.enclosure_m) {
        const double e = *opt.enclosure_m;
        if (!(e > 0)) fail("{enclosure}: the distance must be > 0");
        // Starting both extremes at 0 is harmless because the conductors of every line type
        // straddle x = 0. Coplanar grounds count as well, so the walls stand e beyond their outer
        // edges. A lone strip 0.2 mm wide with e = 1 mm gets walls at -1.1 and 1.1 mm.
        double xl = 0, xr = 0;
        for (const conductor& c : cs.conductors) {
            xl = std::min(xl, c.x_left_m);
            xr = std::max(xr, c.x_left_m + c.width_m);
        }
        cs.walls = side_walls{xl - e, xr + e};
        if (!cs.top_plane) {
            if (cs.mask)
                fail("{enclosure}: the lid would touch the solder mask; use a closed stripline");
            // Layers are stacked from the bottom up, so this one lies on the cover if there is
            // one, otherwise on the substrate, and the lid is e above that surface.
            cs.layers.push_back({"air", e, cs.above});
            cs.top_plane = line_plane(s);
        }
        if (!cs.bottom_plane) {
            // cpw: a floor at the same distance under the substrate.
            for (conductor& c : cs.conductors)
                c.y_bottom_m += e;
            cs.layers.insert(cs.layers.begin(), layer{"air below", e, cs.below});
            cs.bottom_plane = line_plane(s);
        }
    }
    return cs;
}

field_line_solver::field_line_solver(const line_geometry& geometry,
                                     const lines::line_section& section,
                                     const lines::model_options& model, const field_options& opt)
    : section_(section), model_(model), dispersed_(geometry.microstrip_dispersion),
      accuracy_(opt.solver.accuracy),
      solution_(line_cross_section(geometry, section, opt), opt.solver) {
    if (model.dispersion != lines::dispersion_model::none && !dispersed_)
        fail("{dispersion}: with the field solver it applies to microstrip only");
}

std::unique_ptr<field_line_solver>
field_line_solver::with_losses(const line_geometry& geometry, const lines::line_section& section,
                               const field_options& opt) const {
    std::optional<field_solution> solved =
        solution_.with_losses(line_cross_section(geometry, section, opt));
    if (!solved) return nullptr;
    // The copy keeps the model options, the dispersion flag and the accuracy asked; opt.solver is
    // not read here. The section is replaced along with the solution because models() takes the
    // roughness from it.
    auto out = std::make_unique<field_line_solver>(*this);
    out->section_ = section;
    out->solution_ = std::move(*solved);
    return out;
}

lines::line_result field_line_solver::at(double f_hz) const {
    const rlgc m = solution_.at(f_hz);
    const Eigen::MatrixXd& ls = solution_.l_external_h_per_m();
    lines::line_result r;
    // A pair has two signal strips; its even and odd modes are those of its mirror or
    // point symmetry.
    const bool coupled = ls.rows() == 2;
    r.mode_count = coupled ? 2 : 1;
    if (coupled) {
        // For a symmetric pair the pattern (1, 1) picks out M11 + M12 and (1, -1) picks out M11 -
        // M12. With C11 = 100 and C12 = -10 pF/m the even mode has 90 pF/m and the odd mode 110
        // pF/m.
        r.modes[0] = mode_along(Eigen::Vector2d(1, 1), ls, m.l_h_per_m, m.c_f_per_m, m.r_ohm_per_m,
                                m.g_s_per_m);
        r.modes[1] = mode_along(Eigen::Vector2d(1, -1), ls, m.l_h_per_m, m.c_f_per_m, m.r_ohm_per_m,
                                m.g_s_per_m);
    } else {
        r.modes[0] = mode_along(Eigen::VectorXd::Ones(1), ls, m.l_h_per_m, m.c_f_per_m,
                                m.r_ohm_per_m, m.g_s_per_m);
    }
    // Only modes[0] needs correcting, since the one geometry that allows dispersion has a single
    // strip.
    if (dispersed_ && model_.dispersion != lines::dispersion_model::none) {
        lines::mode_values& v = r.modes[0];
        const lines::quasi_static_line qs{v.z0_static_ohm, v.eeff_static};
        const lines::dispersed_line d =
            model_.dispersion == lines::dispersion_model::kirschning_jansen
                ? lines::kirschning_jansen(section_.w_m / section_.h_m, section_.er, section_.h_m,
                                           qs)
                      .at(f_hz)
                : lines::hammerstad_jensen_dispersion(section_.er, section_.h_m, qs, f_hz);
        // The internal inductance scales the dispersed values as it does the static ones.
        const double k = m.l_h_per_m(0, 0) / ls(0, 0);
        // Z0 goes as the root of L and eeff as L itself: an internal inductance adding 3 % gives k
        // = 1.03, raising Z0 by about 1.5 % and eeff by 3 %.
        v.z0_ohm = d.z0_ohm * std::sqrt(k);
        v.eeff = d.eeff * k;
        // Both attenuations depend on Z0, so they are taken again from the dispersed value; those
        // from mode_along used the undispersed one.
        v.alpha_c_np_per_m = m.r_ohm_per_m(0, 0) / (2 * v.z0_ohm);
        v.alpha_d_np_per_m = m.g_s_per_m(0, 0) * v.z0_ohm / 2;
    }
    auto sym = [&](const Eigen::MatrixXd& x) {
        lines::sym_matrix2 s;
        s.m11 = x(0, 0);
        if (x.rows() > 1) {
            // Averaging the two off-diagonal entries removes any small asymmetry, as the result
            // type holds only one of them.
            s.m12 = 0.5 * (x(0, 1) + x(1, 0));
            s.m22 = x(1, 1);
        }
        return s;
    };
    // The matrices are reported without the dispersion correction, so with a dispersion model on,
    // sqrt(L/C) from them differs from the mode's Z0.
    r.rlgc.r_ohm_per_m = sym(m.r_ohm_per_m);
    r.rlgc.l_h_per_m = sym(m.l_h_per_m);
    r.rlgc.g_s_per_m = sym(m.g_s_per_m);
    r.rlgc.c_f_per_m = sym(m.c_f_per_m);
    r.error_estimate = solution_.error_estimate();
    r.loss_error_estimate = solution_.loss_error_estimate();
    return r;
}

std::vector<lines::range_note> field_line_solver::out_of_range(double f_hz) const {
    std::vector<lines::range_note> notes;
    // A pair whose strips differ (a broadside pair nearer one plane) has no even and odd
    // modes: its values are those of the (1, 1) and (1, -1) excitations.
    const Eigen::MatrixXd& c = solution_.c_f_per_m();
    // The tolerance is relative to C11: 100 against 100.2 pF/m differs by 0.2, above the 0.1
    // allowed, and gives a note with the ratio C22/C11. It uses the static C, so the outcome is
    // the same at every frequency.
    if (c.rows() == 2 && std::fabs(c(0, 0) - c(1, 1)) > 1e-3 * std::fabs(c(0, 0)))
        notes.push_back({"field solver even and odd modes", "a symmetric pair (C11 = C22)",
                         "C22/C11 " + lines::note_number(c(1, 1) / c(0, 0)),
                         "the even and odd values are those of the common and differential "
                         "excitations, not of modes"});
    if (dispersed_ && model_.dispersion == lines::dispersion_model::kirschning_jansen &&
        !lines::kirschning_jansen_in_range(section_.w_m / section_.h_m, section_.er, f_hz,
                                           section_.h_m))
        notes.push_back(
            {"Kirschning-Jansen dispersion", "0.1 <= W/h <= 100, 1 <= er <= 20, f*h <= 25 GHz*mm"});
    return notes;
}

namespace {

// "0.1 %", "0.027 %": two significant digits.
std::string percent(double fraction) {
    char text[32];
    // A value needing more than two digits before the point turns to exponent form: a fraction of
    // 1 prints as "1e+02 %".
    std::snprintf(text, sizeof text, "%.2g %%", 100 * fraction);
    return text;
}

} // namespace

std::vector<std::string> field_line_solver::models() const {
    std::vector<std::string> m = {
        "field solver: boundary elements on the cross-section, accuracy " + percent(accuracy_) +
            " asked on C and L, " + percent(solution_.error_estimate()) + " estimated",
        std::string("conductor loss: the surface impedance of each conductor on the field "
                    "solution's surface current; roughness factor: ") +
            lines::roughness_model_source(section_.roughness),
        "dielectric loss: G = w sum er tand dC/der, first order in tand"};
    if (dispersed_ && model_.dispersion == lines::dispersion_model::kirschning_jansen)
        m.push_back("dispersion: Kirschning and Jansen (1982) on the field solver's static "
                    "values");
    if (dispersed_ && model_.dispersion == lines::dispersion_model::hammerstad_jensen)
        m.push_back("dispersion: Hammerstad and Jensen (1980) on the field solver's static "
                    "values");
    return m;
}

std::unique_ptr<lines::line_solver> make_field_line_solver(const line_geometry& geometry,
                                                           const lines::line_section& section,
                                                           const lines::model_options& model,
                                                           const field_options& opt) {
    return std::make_unique<field_line_solver>(geometry, section, model, opt);
}

} // namespace fields
