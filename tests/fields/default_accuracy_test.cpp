// The default accuracy (0.1 % on C and L) is reached within the limit of unknowns on the
// ordinary board geometries that once ran out of it (an enclosed cpw, a masked gcpw over a
// range of widths, a thin mask), and the estimate it reports covers the distance to a
// solution ten times tighter.
#include "fields/field_solution.hpp"
#include "fields/line_adapter.hpp"
#include "fields/line_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace fields;

struct board_case {
    std::string name;
    const line_geometry* geometry;
    lines::line_section section;
    field_options options;
};

lines::line_section coplanar(lines::line_type type, double er, double h, double w, double g) {
    lines::line_section s;
    s.type = type;
    s.er = er;
    s.h_m = h;
    s.w_m = w;
    s.g_m = g;
    s.t_m = 35e-6;
    return s;
}

field_options masked(double t) {
    field_options o;
    o.mask = coating{t, 0, {3.5, 0}};
    return o;
}

// The largest change of the entries, each relative to the geometric mean of its diagonal.
double relative_distance(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b) {
    double e = 0;
    for (int i = 0; i < a.rows(); ++i) {
        for (int j = 0; j < a.cols(); ++j)
            e = std::max(e, std::fabs(a(i, j) - b(i, j)) / std::sqrt(a(i, i) * a(j, j)));
    }
    return e;
}

} // namespace

TEST(DefaultAccuracy, OrdinaryBoardsReachItAndTheEstimateCoversTheError) {
    using lines::line_type;
    field_options enclosure;
    enclosure.enclosure_m = 1e-3;
    const board_case cases[] = {
        {"enclosed cpw", &cpw_geometry, coplanar(line_type::cpw, 4, 1e-3, 1e-3, 0.2e-3), enclosure},
        {"masked gcpw w 0.1 mm", &gcpw_geometry,
         coplanar(line_type::gcpw, 4.4, 0.2e-3, 0.1e-3, 0.2e-3), masked(20e-6)},
        {"masked gcpw w 0.3 mm", &gcpw_geometry,
         coplanar(line_type::gcpw, 4.4, 0.2e-3, 0.3e-3, 0.2e-3), masked(20e-6)},
        {"masked gcpw w 2 mm", &gcpw_geometry, coplanar(line_type::gcpw, 4.4, 0.2e-3, 2e-3, 0.2e-3),
         masked(20e-6)},
        {"thin mask on gcpw", &gcpw_geometry,
         coplanar(line_type::gcpw, 4.4, 0.2e-3, 0.3e-3, 0.2e-3), masked(5e-6)},
    };
    for (const board_case& c : cases) {
        SCOPED_TRACE(c.name);
        const cross_section cs = line_cross_section(*c.geometry, c.section, c.options);
        const field_solution s(cs);
        EXPECT_LE(s.error_estimate(), 1e-3);
        solve_options tight;
        tight.accuracy = 1e-4;
        tight.max_unknowns = 6000;
        const field_solution t(cs, tight);
        EXPECT_LE(relative_distance(t.c_f_per_m(), s.c_f_per_m()), s.error_estimate());
        EXPECT_LE(relative_distance(t.l_external_h_per_m(), s.l_external_h_per_m()),
                  s.error_estimate());
    }
}
