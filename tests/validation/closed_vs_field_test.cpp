// The closed forms against the field solver over a grid of each line type's geometries: the
// static impedance and effective permittivity of every mode agree within the closed form's
// stated accuracy (mline.1, MODELS) plus the field solver's own error estimate. h is 0.5 mm
// throughout, so t = 35 um is t/h = 0.07.
#include "comparison.hpp"

#include <vector>

#include "lines/constants.hpp"
#include "lines/stripline/stripline_static.hpp"

namespace {

using namespace validation;

// One point of a table and the closed form's stated accuracy there (relative).
struct row {
    geometry g;
    double z0_tol, eeff_tol;
};

void check_table(line_type type, const std::vector<row>& rows) {
    worst_case worst;
    for (const row& r : rows) {
        const line_section s = section_of(type, r.g);
        const fields::field_line_solver field = field_solver(s);
        const double own = field.solution().error_estimate();
        expect_static_agree(s, closed_solver(s)->at(1e9), field.at(1e9), r.z0_tol + own,
                            r.eeff_tol + own, &worst);
    }
    worst.print(type_name(type));
}

constexpr double t35 = 35e-6;

// Hammerstad and Jensen: 0.03 % for the air impedance and 0.2 % for eeff of a thin strip; with
// their thickness correction 0.6 % for t up to 0.35 w.
TEST(ClosedVsField, Microstrip) {
    check_table(line_type::microstrip, {
                                           {{0.2, 2.2, 0}, 0.0013, 0.002},
                                           {{1, 4.4, 0}, 0.0013, 0.002},
                                           {{4, 9.8, 0}, 0.0013, 0.002},
                                           {{0.2, 9.8, t35}, 0.006, 0.006},
                                           {{1, 2.2, t35}, 0.006, 0.006},
                                           {{4, 4.4, t35}, 0.006, 0.006},
                                       });
}

// Kirschning and Jansen: about 1 % for the static values of a thin pair; with the thickness,
// 2.5 % for t up to 0.35 w and s down to 2.9 t.
TEST(ClosedVsField, CoupledMicrostrip) {
    check_table(line_type::coupled_microstrip, {
                                                   {{0.2, 2.2, 0, 0.2}, 0.01, 0.01},
                                                   {{1, 9.8, 0, 1}, 0.01, 0.01},
                                                   {{4, 4.4, 0, 4}, 0.01, 0.01},
                                                   {{1, 4.4, t35, 0.2}, 0.025, 0.025},
                                                   {{0.2, 9.8, t35, 1}, 0.025, 0.025},
                                                   {{4, 2.2, t35, 4}, 0.025, 0.025},
                                               });
}

// Cohn's centred strip and the offset mapping are exact for t = 0 (the field solver's own
// error is the whole tolerance); Wheeler's thickness correction is about 0.5 %.
TEST(ClosedVsField, Stripline) {
    check_table(line_type::stripline, {
                                          {{0.2, 2.2, 0}, 0, 0},
                                          {{4, 9.8, 0}, 0, 0},
                                          {{1, 4.4, 0, 0, 2}, 0, 0},
                                          {{0.2, 4.4, 0, 0, 0.5}, 0, 0},
                                          {{0.2, 9.8, t35}, 0.005, 0},
                                          {{1, 4.4, t35}, 0.005, 0},
                                          {{4, 2.2, t35, 0, 2}, 0.005, 0},
                                          {{0.2, 4.4, t35, 0, 0.5}, 0.006, 0},
                                      });
}

// Cohn (1955): exact for t = 0; his thick-strip correction within 1.4 % for t/b <= 0.1,
// s/t >= 5 and strips wide enough that their edges do not interact (w >= b/3; at w = b/10
// it is 2 % off). Thick strips close together (s/t from 1 to 5, t/b up to 0.07): the odd
// mode with the thick slit between the strips within 1.8 %, the even mode within 2.6 % for
// w >= b/4.
TEST(ClosedVsField, CoupledStripline) {
    check_table(line_type::coupled_stripline, {
                                                  {{0.2, 2.2, 0, 0.2}, 0, 0},
                                                  {{1, 4.4, 0, 1}, 0, 0},
                                                  {{4, 9.8, 0, 4}, 0, 0},
                                                  {{1, 4.4, t35, 1}, 0.014, 0},
                                                  {{4, 2.2, t35, 0.4}, 0.014, 0},
                                                  {{1, 9.8, t35, 4}, 0.014, 0},
                                              });
}

TEST(ClosedVsField, ThickCoupledStriplineCloseTogether) {
    std::vector<row> rows;
    for (double t_m : {35e-6, 70e-6})
        for (double s_over_t : {1.05, 1.5, 2.0, 3.0, 5.0})
            for (double w : {0.5, 1.0, 3.0})
                rows.push_back({{w, 4.4, t_m, s_over_t * t_m / h_m}, 0.026, 0});
    check_table(line_type::coupled_stripline, rows);
}

// An offset pair (h-above other than h) has no closed form of stated accuracy: the closed
// solver refuses it naming the field solver. The field solver's offset pair is checked where
// it is exact: with the strips far apart each mode is the single offset strip of the exact
// Schwarz-Christoffel mapping (lines/stripline/stripline_static.hpp), and the pair mirrored
// top to bottom is the same pair.
TEST(ClosedVsField, OffsetCoupledStriplineIsTheFieldSolversAndMeetsItsLimits) {
    line_section s = section_of(line_type::coupled_stripline, {1, 4.4, 0, 12, 2});
    try {
        closed_solver(s);
        ADD_FAILURE() << "the closed form took an offset pair";
    } catch (const lines::model_error& e) {
        EXPECT_NE(std::string(e.what()).find("{solver} field"), std::string::npos) << e.what();
    }
    const double exact = lines::eta0_ohm / std::sqrt(s.er) /
                         lines::offset_thin_capacitance(s.w_m, s.h_m, s.h_above_m);
    const fields::field_line_solver apart = field_solver(s);
    const lines::line_result far = apart.at(1e9);
    for (int m = 0; m < 2; ++m)
        EXPECT_NEAR(far.modes[m].z0_static_ohm / exact - 1, 0,
                    2e-3 + apart.solution().error_estimate())
            << "mode " << m << ": " << far.modes[m].z0_static_ohm << " ohm, exact " << exact;
    s = section_of(line_type::coupled_stripline, {1, 4.4, 0, 0.4, 0.5});
    line_section mirrored = s;
    std::swap(mirrored.h_m, mirrored.h_above_m);
    const lines::line_result a = field_solver(s).at(1e9), b = field_solver(mirrored).at(1e9);
    for (int m = 0; m < 2; ++m)
        EXPECT_NEAR(a.modes[m].z0_static_ohm / b.modes[m].z0_static_ohm - 1, 0, 2e-3);
    EXPECT_GT(a.modes[0].z0_static_ohm, a.modes[1].z0_static_ohm);
}

// Cohn (1960): thin strips one above the other, centred; the mapping takes each strip's
// edges apart, within 0.4 % (Ze) and 0.01 % (Zo) for w >= s, 1.2 % at w = 0.7 s. gap is the
// layer gap.
TEST(ClosedVsField, BroadsideStripline) {
    check_table(line_type::broadside_stripline, {
                                                    {{0.2, 2.2, 0, 0.1}, 0.004, 0},
                                                    {{1, 4.4, 0, 0.5}, 0.004, 0},
                                                    {{1, 9.8, 0, 1}, 0.004, 0},
                                                    {{4, 4.4, 0, 2}, 0.004, 0},
                                                    {{0.7, 4.4, 0, 1}, 0.012, 0},
                                                });
}

// An offset, uncentred or thick broadside pair is the field solver's: the closed form refuses
// it naming the field solver. Offset far apart, each strip is the single offset strip of the
// exact mapping, with the other layer's dielectric above or below it; thick and offset, the
// pair and its point image (the strips' layers exchanged) are the same.
TEST(ClosedVsField, OffsetBroadsidePairIsTheFieldSolversAndMeetsItsLimits) {
    line_section s = section_of(line_type::broadside_stripline, {1, 4.4, 0, 0.5, 1.5, 0, 14});
    try {
        closed_solver(s);
        ADD_FAILURE() << "the closed form took an offset pair";
    } catch (const lines::model_error& e) {
        EXPECT_NE(std::string(e.what()).find("{solver} field"), std::string::npos) << e.what();
    }
    const double lower = lines::offset_thin_capacitance(s.w_m, s.h_m, s.layer_gap_m + s.h_above_m);
    const double upper = lines::offset_thin_capacitance(s.w_m, s.h_m + s.layer_gap_m, s.h_above_m);
    const double exact = lines::eta0_ohm / std::sqrt(s.er) / (0.5 * (lower + upper));
    const fields::field_line_solver apart = field_solver(s);
    const lines::line_result far = apart.at(1e9);
    for (int m = 0; m < 2; ++m)
        EXPECT_NEAR(far.modes[m].z0_static_ohm / exact - 1, 0,
                    3e-3 + apart.solution().error_estimate())
            << "mode " << m << ": " << far.modes[m].z0_static_ohm << " ohm, exact " << exact;
    s = section_of(line_type::broadside_stripline, {1, 4.4, 35e-6, 0.3, 0.6, 0, 0.4});
    line_section image = s;
    std::swap(image.h_m, image.h_above_m);
    const lines::line_result a = field_solver(s).at(1e9), b = field_solver(image).at(1e9);
    for (int m = 0; m < 2; ++m)
        EXPECT_NEAR(a.modes[m].z0_static_ohm / b.modes[m].z0_static_ohm - 1, 0, 2e-3);
    EXPECT_GT(a.modes[0].z0_static_ohm, a.modes[1].z0_static_ohm);
}

// The partial capacitances of Ghione and Naldi: about 1 % where the slots are no wider than
// the substrate is thick (w + 2g <= 2h). With the metal's thickness, the exact excess of the
// thick slits: Z0 within 2.1 % and eeff within 1.4 % for t/g from 0.1 to 0.5 (the thin
// line's own error included). h = 0.5 mm: g = 0.4 h is 0.2 mm, and t/g 0.5 is t = 100 um.
TEST(ClosedVsField, Cpw) {
    check_table(line_type::cpw, {
                                    {{0.2, 9.8, 0, 0.2}, 0.01, 0.01},
                                    {{1, 2.2, 0, 0.2, 1, 2}, 0.01, 0.01},
                                    // w + 2g = 3h: the thin line's eeff is 2 % low.
                                    {{1, 4.4, t35, 1}, 0.021, 0.03},
                                });
}

TEST(ClosedVsField, ThickCpwAndGcpw) {
    for (line_type type : {line_type::cpw, line_type::gcpw}) {
        std::vector<row> rows;
        for (double t_over_g : {0.1, 0.2, 0.3, 0.4, 0.5}) {
            rows.push_back({{1, 4.4, t_over_g * 0.4 * h_m, 0.4}, 0.021, 0.014});
            rows.push_back({{0.4, 4.4, t_over_g * 0.6 * h_m, 0.6}, 0.021, 0.014});
            rows.push_back({{1, 9.8, t_over_g * 0.2 * h_m, 0.2}, 0.021, 0.014});
        }
        check_table(type, rows);
    }
}

// With finite coplanar grounds the closed form bounds the air above by them alone, where the
// ground plane below draws the field as well: 1.4 % high at ground-w = 3 h (2.9 % at 1 h).
TEST(ClosedVsField, Gcpw) {
    check_table(line_type::gcpw, {
                                     {{0.2, 2.2, 0, 0.2}, 0.01, 0.01},
                                     {{4, 9.8, 0, 0.2}, 0.01, 0.01},
                                     {{1, 4.4, 0, 1, 1, 3}, 0.015, 0.015},
                                     {{1, 9.8, t35, 1}, 0.021, 0.014},
                                 });
}

} // namespace
