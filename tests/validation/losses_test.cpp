// Losses of the closed forms against the field solver, per mode, for 35 um copper at 1 and
// 10 GHz (t is 17 and 53 skin depths): the conductor loss of the incremental-inductance rule
// against the resistance of the field solver's current distribution, and the dielectric loss
// of the filling factor against the field solver's G.
//
// Found: the rule lies within 2.3 % of the field solver's R on microstrip, coupled
// microstrip and stripline, 5 % below it on the odd mode of coupled stripline and 5 to 8 %
// above it on cpw and gcpw (their closed forms' own approximations). The field solver's R is
// the integral of the vacuum current's square, each panel's share taken under the power law
// of the corners of its face, which converges to Wheeler's rule as the mesh is refined (on a
// wide stripline within 0.2 % of the rule on Cohn's exact capacitance at the default
// accuracy, tests/fields/conductor_loss_test.cpp).
// The filling-factor loss lies within 1.5 % of G: the filling factor q = (eeff - 1)/(er - 1)
// stands for er d(eeff)/d(er), which is what G holds, and q itself grows with er.
#include "comparison.hpp"

#include <vector>

namespace {

using namespace validation;

constexpr double t35 = 35e-6;

struct row {
    line_type type;
    geometry g;
};

TEST(Losses, ClosedFormsAgainstTheFieldSolverPerMode) {
    const std::vector<row> rows{
        {line_type::microstrip, {1, 4.4, t35}},
        {line_type::microstrip, {0.2, 9.8, t35}},
        {line_type::coupled_microstrip, {1, 4.4, t35, 1}},
        {line_type::coupled_microstrip, {4, 2.2, t35, 0.2}},
        {line_type::stripline, {1, 4.4, t35}},
        {line_type::stripline, {1, 4.4, t35, 0, 2}},
        {line_type::coupled_stripline, {1, 4.4, t35, 1}},
        {line_type::cpw, {1, 4.4, t35, 1}},
        {line_type::gcpw, {1, 9.8, t35, 1}},
    };
    for (const row& r : rows) {
        const line_section s = section_of(r.type, r.g);
        const auto closed = closed_solver(s);
        const fields::field_line_solver field = field_solver(s);
        for (double f : {1e9, 10e9}) {
            const lines::line_result c = closed->at(f), e = field.at(f);
            for (int m = 0; m < c.mode_count; ++m) {
                const double dc =
                    relative(c.modes[m].alpha_c_np_per_m, e.modes[m].alpha_c_np_per_m);
                const double dd =
                    relative(c.modes[m].alpha_d_np_per_m, e.modes[m].alpha_d_np_per_m);
                std::printf("[ losses ] %-60s mode %d, %5.1f GHz: alpha_c %+6.2f %%, alpha_d "
                            "%+6.2f %%\n",
                            describe(s).c_str(), m, f / 1e9, 100 * dc, 100 * dd);
                EXPECT_GT(dc, -0.06) << describe(s) << ", mode " << m << ", f " << f;
                EXPECT_LT(dc, 0.09) << describe(s) << ", mode " << m << ", f " << f;
                EXPECT_LT(std::fabs(dd), 0.02) << describe(s) << ", mode " << m << ", f " << f;
            }
        }
    }
}

} // namespace
