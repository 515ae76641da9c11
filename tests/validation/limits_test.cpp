// Limits that the closed forms and the field solver must both reach: a line in air has
// eeff = 1; strips far apart are two single lines (even = odd = single); an offset stripline
// whose gaps become equal is the centred one.
#include "comparison.hpp"

#include <vector>

namespace {

using namespace validation;

constexpr double t35 = 35e-6;

TEST(Limits, AirGivesUnitPermittivityWithBothSolvers) {
    struct row {
        line_type type;
        geometry g;
    };
    for (const row& r : std::vector<row>{
             {line_type::microstrip, {1, 1, t35}},
             {line_type::coupled_microstrip, {1, 1, t35, 0.4}},
             {line_type::stripline, {1, 1, t35, 0, 2}},
             {line_type::coupled_stripline, {1, 1, t35, 0.4}},
             {line_type::cpw, {1, 1, 0, 0.4, 1, 2}},
             {line_type::gcpw, {1, 1, t35, 0.4}},
         }) {
        const line_section s = section_of(r.type, r.g);
        const lines::line_result c = closed_solver(s)->at(1e9);
        const lines::line_result f = field_solver(s).at(1e9);
        for (int m = 0; m < c.mode_count; ++m) {
            EXPECT_NEAR(c.modes[m].eeff_static, 1, 1e-12) << describe(s) << ", mode " << m;
            EXPECT_NEAR(f.modes[m].eeff_static, 1, 1e-12) << describe(s) << ", mode " << m;
        }
    }
}

// Between two planes the coupling decays as exp(-pi s/b): at s = 12 b nothing of it is left
// in double precision. Over a single plane it decays as (h/s)^2: 3e-4 at s = 60 h, where the
// field solver is held to its own accuracy, and at s = 1e4 h the closed form's
// coupling is below 1e-5 (the gap capacitance of thick strips falls as t/s).
TEST(Limits, DistantStripsAreTheSingleLineWithBothSolvers) {
    // The gap of the field solver's pair is the geometry's, the closed form's closed_gap.
    struct row {
        line_type pair;
        geometry g;
        double closed_gap, closed_tol, field_tol;
    };
    const line_type strip = line_type::coupled_stripline, micro = line_type::coupled_microstrip;
    for (const row& r : std::vector<row>{
             {strip, {1, 4.4, t35, 25}, 25, 1e-9, 1e-3},
             {strip, {0.2, 2.2, 0, 25}, 25, 1e-9, 1e-3},
             {micro, {1, 4.4, t35, 60}, 1e4, 1e-5, 2e-3},
             {micro, {4, 9.8, 0, 60}, 1e4, 1e-5, 2e-3},
         }) {
        const line_section pair = section_of(r.pair, r.g);
        line_section single = pair;
        single.type = r.pair == strip ? line_type::stripline : line_type::microstrip;
        single.s_m = 0;
        line_section far = pair;
        far.s_m = r.closed_gap * h_m;
        const lines::line_result cp = closed_solver(far)->at(1e9);
        const lines::line_result cs = closed_solver(single)->at(1e9);
        const lines::line_result fp = field_solver(pair).at(1e9);
        const lines::line_result fs = field_solver(single).at(1e9);
        expect_static_agree(far, cp, {2, {cs.modes[0], cs.modes[0]}, {}}, r.closed_tol,
                            r.closed_tol, nullptr, "pair", "single");
        expect_static_agree(pair, fp, {2, {fs.modes[0], fs.modes[0]}, {}}, r.field_tol, r.field_tol,
                            nullptr, "pair", "single");
    }
}

// Cohn's centred strip against the offset mapping as the offset vanishes (h_above = h (1 +
// 1e-7)), and the field solver's offset cross-section against its centred one.
TEST(Limits, OffsetStriplineWithEqualGapsIsTheCentredOne) {
    for (const geometry& g :
         {geometry{0.2, 2.2, 0}, geometry{1, 4.4, t35}, geometry{4, 9.8, t35}}) {
        const line_section centred = section_of(line_type::stripline, g);
        line_section offset = centred;
        offset.h_above_m = centred.h_m * (1 + 1e-7);
        expect_static_agree(offset, closed_solver(offset)->at(1e9), closed_solver(centred)->at(1e9),
                            1e-6, 0);
        expect_static_agree(offset, field_solver(offset).at(1e9), field_solver(centred).at(1e9),
                            1e-4, 1e-12, nullptr, "offset", "centred");
    }
}

} // namespace
