// What the validation tests share: the closed form and the field solver of one cross-section,
// and the comparison of their results, which names the geometry when it fails.
#pragma once

#include "engine/line_types.hpp"
#include "fields/line_adapter.hpp"
#include "support/line_kinds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

namespace validation {

using lines::line_section;
using lines::line_type;

inline constexpr double rho_copper_ohm_m = 1.72e-8;

// A cross-section of the family from ratios to h (the substrate, or the dielectric below a
// stripline). gap is s of a coupled line, g of a coplanar one; h_above a stripline's upper
// gap (1: centred); ground_w a coplanar ground's width (0: semi-infinite). A broadside pair
// takes gap as its layer gap and offset as the offset of its strips' centres.
struct geometry {
    double w = 1, er = 4.4, t_m = 0, gap = 0, h_above = 1, ground_w = 0, offset = 0;
};

inline constexpr double h_m = 0.5e-3;

inline line_section section_of(line_type type, const geometry& g) {
    line_section s;
    s.type = type;
    s.er = g.er;
    s.tand = 0.01;
    s.h_m = h_m;
    s.w_m = g.w * h_m;
    s.t_m = g.t_m;
    if (test_lines::is_stripline(type)) s.h_above_m = g.h_above * h_m;
    if (type == line_type::broadside_stripline) {
        s.layer_gap_m = g.gap * h_m;
        s.offset_m = g.offset * h_m;
    } else if (test_lines::is_coupled(type)) {
        s.s_m = g.gap * h_m;
    }
    if (test_lines::is_coplanar(type)) {
        s.g_m = g.gap * h_m;
        s.ground_w_m = g.ground_w * h_m;
    }
    s.rho_ohm_m = rho_copper_ohm_m;
    return s;
}

inline const char* type_name(line_type t) {
    return mline::line_type_of(t).title.data();
}

inline std::string describe(const line_section& s) {
    std::ostringstream o;
    o << type_name(s.type) << ": w/h " << s.w_m / s.h_m << ", er " << s.er << ", t " << s.t_m * 1e6
      << " um, h " << s.h_m * 1e3 << " mm";
    if (test_lines::is_stripline(s.type)) o << ", h_above/h " << s.h_above_m / s.h_m;
    if (s.type == line_type::broadside_stripline)
        o << ", layer gap/h " << s.layer_gap_m / s.h_m << ", offset/h " << s.offset_m / s.h_m;
    else if (test_lines::is_coupled(s.type))
        o << ", s/h " << s.s_m / s.h_m;
    if (test_lines::is_coplanar(s.type)) {
        o << ", g/h " << s.g_m / s.h_m;
        if (s.ground_w_m > 0) o << ", ground_w/h " << s.ground_w_m / s.h_m;
    }
    return o.str();
}

// The closed forms without dispersion (the field solver is quasi-TEM) and with the
// incremental-inductance conductor loss, which every closed form of the family has.
inline lines::model_options closed_options() {
    lines::model_options o;
    o.dispersion = lines::dispersion_model::none;
    o.conductor_loss = lines::conductor_loss_model::wheeler;
    return o;
}

inline std::unique_ptr<lines::line_solver> closed_solver(const line_section& s) {
    return mline::make_solver(mline::line_type_of(s.type), mline::solver_kind::closed, s,
                              closed_options());
}

// The field solver at its default accuracy unless asked for another.
inline fields::field_line_solver field_solver(const line_section& s, double accuracy = 1e-3) {
    lines::model_options o;
    o.dispersion = lines::dispersion_model::none;
    fields::field_options f;
    f.solver.accuracy = accuracy;
    return fields::field_line_solver(*mline::line_type_of(s.type).field, s, o, f);
}

inline double relative(double a, double b) {
    return a / b - 1;
}

// The largest relative differences seen, for the summary a table prints.
struct worst_case {
    double z0 = 0, eeff = 0;
    void print(const char* what) const {
        std::printf("[ closed vs field ] %-20s max |dZ0| %.3f %%, max |deeff| %.3f %%\n", what,
                    100 * z0, 100 * eeff);
    }
};

// Every mode's static impedance and effective permittivity agree within the relative
// tolerances; a failure names the geometry, the mode and the two results.
inline void expect_static_agree(const line_section& s, const lines::line_result& closed,
                                const lines::line_result& field, double z0_tol, double eeff_tol,
                                worst_case* worst = nullptr, const char* closed_name = "closed",
                                const char* field_name = "field") {
    ASSERT_EQ(closed.mode_count, field.mode_count) << describe(s);
    for (int m = 0; m < closed.mode_count; ++m) {
        const lines::mode_values& c = closed.modes[m];
        const lines::mode_values& f = field.modes[m];
        const char* mode = closed.mode_count == 1 ? "" : m == 0 ? " (even mode)" : " (odd mode)";
        const double dz = relative(c.z0_static_ohm, f.z0_static_ohm);
        const double de = relative(c.eeff_static, f.eeff_static);
        EXPECT_LE(std::fabs(dz), z0_tol)
            << describe(s) << mode << ": Z0 " << closed_name << " " << c.z0_static_ohm << " ohm, "
            << field_name << " " << f.z0_static_ohm;
        EXPECT_LE(std::fabs(de), eeff_tol)
            << describe(s) << mode << ": eeff " << closed_name << " " << c.eeff_static << ", "
            << field_name << " " << f.eeff_static;
        if (worst) {
            worst->z0 = std::max(worst->z0, std::fabs(dz));
            worst->eeff = std::max(worst->eeff, std::fabs(de));
        }
    }
}

} // namespace validation
