// A trapezoidal strip on cpw and gcpw: the coplanar grounds are etched as the strip is, with
// the same undercut at each side. A top width equal to the base is the rectangular line, to
// the last bit, and the grounds' top faces are their widths less the strip's undercut (they
// had been given the strip's own top width, a wedge tens of millimetres long).
#include "fields/line_adapter.hpp"
#include "fields/line_geometry.hpp"

#include <gtest/gtest.h>

namespace {

lines::line_section coplanar(lines::line_type type) {
    lines::line_section s;
    s.type = type;
    s.er = 4.4;
    s.h_m = 0.2e-3;
    s.w_m = 0.3e-3;
    s.t_m = 35e-6;
    s.g_m = 0.2e-3;
    return s;
}

} // namespace

TEST(CoplanarEtch, GroundsTakeTheStripsUndercut) {
    for (lines::line_type type : {lines::line_type::cpw, lines::line_type::gcpw}) {
        const fields::line_geometry& g =
            type == lines::line_type::cpw ? fields::cpw_geometry : fields::gcpw_geometry;
        const lines::line_section s = coplanar(type);
        lines::model_options quasi_static;
        quasi_static.dispersion = lines::dispersion_model::none;
        fields::field_options square, same, etched;
        same.top_width_m = s.w_m;
        etched.top_width_m = s.w_m - 40e-6;
        const double z_square =
            fields::make_field_line_solver(g, s, quasi_static, square)->at(0).modes[0].z0_ohm;
        const double z_same =
            fields::make_field_line_solver(g, s, quasi_static, same)->at(0).modes[0].z0_ohm;
        EXPECT_EQ(z_same, z_square);
        const fields::cross_section cs = fields::line_cross_section(g, s, etched);
        for (const fields::conductor& c : cs.conductors) {
            ASSERT_TRUE(c.top_width_m.has_value()) << c.name;
            EXPECT_NEAR(c.width_m - *c.top_width_m, 40e-6, 1e-15) << c.name;
        }
        // Narrow grounds that the undercut would eat away are refused.
        lines::line_section narrow = s;
        narrow.ground_w_m = 30e-6;
        EXPECT_THROW(fields::line_cross_section(g, narrow, etched), lines::model_error);
    }
}
