#include "fields/line_adapter.hpp"

#include "fields/modes.hpp"
#include "lines/constants.hpp"
#include "lines/microstrip/dispersion.hpp"

#include <cmath>

namespace fields {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw lines::model_error(what);
}

conductor strip(const std::string& name, bool signal, double x_left, double w, double y,
                const lines::line_section& s, std::optional<double> top_width) {
    conductor c;
    c.name = name;
    c.signal = signal;
    c.x_left_m = x_left;
    c.width_m = w;
    c.y_bottom_m = y;
    c.thickness_m = s.t_m;
    if (top_width && s.t_m > 0) c.top_width_m = *top_width;
    c.rho_ohm_m = s.rho_ohm_m;
    c.roughness = lines::surface_of(s);
    return c;
}

plane metal_plane(const lines::line_section& s) {
    // The planes are of the strip's metal and thickness (a perfect conductor when the strip
    // is).
    return plane{s.t_m, s.rho_ohm_m, lines::surface_of(s)};
}

} // namespace

cross_section line_cross_section(const lines::line_section& s, const field_options& opt) {
    using lines::line_type;
    cross_section cs;
    const bool open_top = !lines::is_stripline(s.type);
    if (opt.mask && !open_top) fail("{mask-t}: a stripline has no surface to coat");
    if (opt.cover && !open_top) fail("{cover-h}: a stripline is already buried");
    if (opt.top_width_m && opt.etch_angle_deg) fail("{w-top} and {etch-angle}: give one of them");
    std::optional<double> top_width = opt.top_width_m;
    if (opt.etch_angle_deg) {
        const double a = *opt.etch_angle_deg;
        if (!(a > 0 && a <= 90)) fail("{etch-angle}: the angle must lie in (0, 90] degrees");
        top_width = s.w_m - 2 * s.t_m / std::tan(a * lines::pi / 180);
        if (a == 90) top_width = s.w_m;
        if (!(*top_width > 0)) fail("{etch-angle}: the strip's top face would vanish");
    }
    if (top_width && !(*top_width > 0)) fail("{w-top}: the top width must be > 0");

    double y_strip = s.h_m;
    if (lines::is_stripline(s.type)) {
        cs.layers.push_back({"dielectric", s.h_m + s.t_m + s.h_above_m, {s.er, s.tand}});
        cs.bottom_plane = metal_plane(s);
        cs.top_plane = metal_plane(s);
    } else {
        cs.layers.push_back({"substrate", s.h_m, {s.er, s.tand}});
        if (s.type != line_type::cpw) cs.bottom_plane = metal_plane(s);
        if (opt.cover) {
            if (!(opt.cover->h_m > s.t_m))
                fail("{cover-h}: the cover must be thicker than the strip");
            dielectric m = opt.cover->material;
            if (m.er < 0) m.er = s.er;
            if (m.tand < 0) m.tand = s.tand;
            cs.layers.push_back({"cover", opt.cover->h_m, m});
        }
        if (opt.mask) cs.mask = opt.mask;
    }

    const double w = s.w_m;
    if (lines::is_coupled(s.type)) {
        if (!(s.s_m > 0)) fail("{s}: the gap must be > 0");
        cs.conductors.push_back(strip("1", true, -0.5 * s.s_m - w, w, y_strip, s, top_width));
        cs.conductors.push_back(strip("2", true, 0.5 * s.s_m, w, y_strip, s, top_width));
    } else {
        cs.conductors.push_back(strip("strip", true, -0.5 * w, w, y_strip, s, top_width));
    }
    if (lines::is_coplanar(s.type)) {
        if (!(s.g_m > 0)) fail("{g}: the gap must be > 0");
        // Semi-infinite grounds are cut far enough out that they act as such: the change of
        // the capacitance with a ground edge at c goes as (b/c)^2 (b the outer gap edge).
        const double b = 0.5 * w + s.g_m;
        const double gw = s.ground_w_m > 0 ? s.ground_w_m : 200 * b;
        cs.conductors.push_back(strip("ground left", false, -b - gw, gw, y_strip, s, top_width));
        cs.conductors.push_back(strip("ground right", false, b, gw, y_strip, s, top_width));
    }
    if (opt.enclosure_m) {
        const double e = *opt.enclosure_m;
        if (!(e > 0)) fail("{enclosure}: the distance must be > 0");
        double xl = 0, xr = 0;
        for (const conductor& c : cs.conductors) {
            xl = std::min(xl, c.x_left_m);
            xr = std::max(xr, c.x_left_m + c.width_m);
        }
        cs.walls = side_walls{xl - e, xr + e};
        if (!cs.top_plane) {
            if (cs.mask)
                fail("{enclosure}: the lid would touch the solder mask; use a closed stripline");
            cs.layers.push_back({"air", e, cs.above});
            cs.top_plane = metal_plane(s);
        }
        if (!cs.bottom_plane) {
            // cpw: a floor at the same distance under the substrate.
            for (conductor& c : cs.conductors)
                c.y_bottom_m += e;
            cs.layers.insert(cs.layers.begin(), layer{"air below", e, cs.below});
            cs.bottom_plane = metal_plane(s);
        }
    }
    return cs;
}

field_line_solver::field_line_solver(const lines::line_section& section,
                                     const lines::model_options& model, const field_options& opt)
    : section_(section), model_(model), solution_(line_cross_section(section, opt), opt.solver) {
    if (model.dispersion != lines::dispersion_model::none &&
        section.type != lines::line_type::microstrip)
        fail("{dispersion}: with the field solver it applies to microstrip only");
}

lines::line_result field_line_solver::at(double f_hz) const {
    const rlgc m = solution_.at(f_hz);
    const Eigen::MatrixXd& ls = solution_.l_external_h_per_m();
    lines::line_result r;
    const bool coupled = lines::is_coupled(section_.type);
    r.mode_count = coupled ? 2 : 1;
    if (coupled) {
        r.modes[0] = mode_along(Eigen::Vector2d(1, 1), ls, m.l_h_per_m, m.c_f_per_m, m.r_ohm_per_m,
                                m.g_s_per_m);
        r.modes[1] = mode_along(Eigen::Vector2d(1, -1), ls, m.l_h_per_m, m.c_f_per_m, m.r_ohm_per_m,
                                m.g_s_per_m);
    } else {
        r.modes[0] = mode_along(Eigen::VectorXd::Ones(1), ls, m.l_h_per_m, m.c_f_per_m,
                                m.r_ohm_per_m, m.g_s_per_m);
    }
    if (section_.type == lines::line_type::microstrip &&
        model_.dispersion != lines::dispersion_model::none) {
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
        v.z0_ohm = d.z0_ohm * std::sqrt(k);
        v.eeff = d.eeff * k;
        v.alpha_c_np_per_m = m.r_ohm_per_m(0, 0) / (2 * v.z0_ohm);
        v.alpha_d_np_per_m = m.g_s_per_m(0, 0) * v.z0_ohm / 2;
    }
    auto sym = [&](const Eigen::MatrixXd& x) {
        lines::sym_matrix2 s;
        s.m11 = x(0, 0);
        if (x.rows() > 1) {
            s.m12 = 0.5 * (x(0, 1) + x(1, 0));
            s.m22 = x(1, 1);
        }
        return s;
    };
    r.rlgc.r_ohm_per_m = sym(m.r_ohm_per_m);
    r.rlgc.l_h_per_m = sym(m.l_h_per_m);
    r.rlgc.g_s_per_m = sym(m.g_s_per_m);
    r.rlgc.c_f_per_m = sym(m.c_f_per_m);
    r.error_estimate = solution_.error_estimate();
    return r;
}

std::vector<lines::range_note> field_line_solver::out_of_range(double f_hz) const {
    std::vector<lines::range_note> notes;
    if (section_.type == lines::line_type::microstrip &&
        model_.dispersion == lines::dispersion_model::kirschning_jansen &&
        !lines::kirschning_jansen_in_range(section_.w_m / section_.h_m, section_.er, f_hz,
                                           section_.h_m))
        notes.push_back(
            {"Kirschning-Jansen dispersion", "0.1 <= W/h <= 100, 1 <= er <= 20, f*h <= 25 GHz*mm"});
    return notes;
}

std::unique_ptr<lines::line_solver> make_field_line_solver(const lines::line_section& section,
                                                           const lines::model_options& model,
                                                           const field_options& opt) {
    return std::make_unique<field_line_solver>(section, model, opt);
}

} // namespace fields
