// The field solver behind the line family: every line type becomes a cross-section, and
// where a closed form is exact or of stated accuracy the two agree.
#include "fields/line_adapter.hpp"
#include "lines/constants.hpp"
#include "lines/microstrip/quasi_static.hpp"
#include "lines/roughness_models.hpp"
#include "support/line_kinds.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fields;
using lines::line_type;

// Builds one valid baseline board per type. Gaps and the upper spacing stay zero where the type
// has no use for them, so a test can change a single field and attribute the difference to it.
lines::line_section section(line_type type) {
    lines::line_section s;
    s.type = type;
    s.er = 4.3;
    s.tand = 0.02;
    s.h_m = 0.3e-3;
    s.h_above_m = test_lines::is_stripline(type) ? 0.3e-3 : 0;
    s.w_m = 0.25e-3;
    s.t_m = 35e-6;
    s.s_m = test_lines::is_coupled(type) ? 0.2e-3 : 0;
    // A broadside pair is described by a layer gap and an offset instead of an edge gap. This must
    // follow the general assignment of s_m, which it resets to zero.
    if (type == line_type::broadside_stripline) {
        s.s_m = 0;
        s.layer_gap_m = 0.1e-3;
        s.offset_m = 0.1e-3;
    }
    s.g_m = test_lines::is_coplanar(type) ? 0.15e-3 : 0;
    s.rho_ohm_m = 1.72e-8;
    return s;
}

// Each type's cross-section (the program reads it from the registry of line types).
const line_geometry& geometry(line_type type) {
    // There is no default case: gcpw leaves the switch for the final return, which gives every
    // path a value. A type added without its own case would silently get the gcpw geometry.
    switch (type) {
    case line_type::microstrip:
        return microstrip_geometry;
    case line_type::coupled_microstrip:
        return coupled_microstrip_geometry;
    case line_type::stripline:
        return stripline_geometry;
    case line_type::coupled_stripline:
        return coupled_stripline_geometry;
    case line_type::cpw:
        return cpw_geometry;
    case line_type::broadside_stripline:
        return broadside_stripline_geometry;
    case line_type::gcpw:
        break;
    }
    return gcpw_geometry;
}

// Tests that loop over all types need this, because asking for microstrip dispersion on a
// stripline throws. It also keeps values at frequency close to the static ones.
lines::model_options no_dispersion() {
    lines::model_options m;
    m.dispersion = lines::dispersion_model::none;
    return m;
}

// Every conductor surface, the planes included, has the roughness of the line, read by the
// line's model: deep in the skin effect the resistance is the smooth one times the factor.
TEST(LineAdapter, EveryRoughnessModelScalesTheResistanceByItsFactor) {
    const double f = 10e9;
    const lines::line_section smooth = section(line_type::microstrip);
    // Skin depth sqrt(rho / (pi f mu0)): 1.72e-8 ohm m at 10 GHz gives about 0.66 um, far below
    // the 35 um strip thickness.
    const double delta = std::sqrt(smooth.rho_ohm_m / (lines::pi * f * lines::mu0_h_per_m));
    const double r_smooth = field_line_solver(geometry(smooth.type), smooth, no_dispersion(), {})
                                .at(f)
                                .rlgc.r_ohm_per_m.m11;
    // The first copy keeps the section's default roughness model and sets only the rms height.
    // Huray is described by nodule radius and surface ratio, so its rms height is left alone.
    lines::line_section hammerstad = smooth, groiss = smooth, huray = smooth;
    hammerstad.roughness_rms_m = groiss.roughness_rms_m = 1e-6;
    groiss.roughness = lines::roughness_model::groiss;
    huray.roughness = lines::roughness_model::huray;
    huray.nodule_radius_m = 0.5e-6;
    huray.nodule_surface_ratio = 2;
    for (const lines::line_section& rough : {hammerstad, groiss, huray}) {
        const double factor = lines::roughness_factor(lines::surface_of(rough), delta);
        // A factor near 1 would let the ratio check below pass even if roughness were ignored.
        ASSERT_GT(factor, 1.1);
        const double r = field_line_solver(geometry(rough.type), rough, no_dispersion(), {})
                             .at(f)
                             .rlgc.r_ohm_per_m.m11;
        // The tolerance is at rounding level because both solves share one geometry and differ
        // only in the factor. A single surface left smooth would pull the ratio below it.
        EXPECT_NEAR(r / r_smooth, factor, 1e-12 * factor)
            << "model " << static_cast<int>(rough.roughness);
    }
}

TEST(LineAdapter, EveryLineTypeSolvesToPlausibleValues) {
    for (line_type t : {line_type::microstrip, line_type::coupled_microstrip, line_type::stripline,
                        line_type::coupled_stripline, line_type::cpw, line_type::gcpw,
                        line_type::broadside_stripline}) {
        const field_line_solver s(geometry(t), section(t), no_dispersion(), {});
        const lines::line_result r = s.at(1e9);
        EXPECT_EQ(r.mode_count, test_lines::is_coupled(t) ? 2 : 1);
        for (int m = 0; m < r.mode_count; ++m) {
            const lines::mode_values& v = r.modes[m];
            EXPECT_GT(v.z0_static_ohm, 10);
            EXPECT_LT(v.z0_static_ohm, 200);
            EXPECT_GT(v.eeff_static, 1);
            // The bound is the substrate's er, reached when the dielectric fills the whole
            // section; the 1e-9 only absorbs rounding.
            EXPECT_LE(v.eeff_static, 4.3 * (1 + 1e-9));
            // The internal inductance raises Z0 and eeff at f a little.
            EXPECT_GT(v.z0_ohm, v.z0_static_ohm);
            EXPECT_LT(v.z0_ohm, 1.02 * v.z0_static_ohm);
            EXPECT_GT(v.alpha_c_np_per_m, 0);
            EXPECT_GT(v.alpha_d_np_per_m, 0);
        }
        if (test_lines::is_stripline(t)) {
            // This is far tighter than the solver's default accuracy of 1e-3. It can hold because
            // in a uniform dielectric the discretisation error is common to C and the air
            // capacitance and cancels in their ratio.
            EXPECT_NEAR(r.modes[0].eeff_static, 4.3, 1e-9);
        }
        if (test_lines::is_coupled(t)) {
            EXPECT_GT(r.modes[0].z0_static_ohm, r.modes[1].z0_static_ohm); // even above odd
            // In a Maxwell capacitance matrix the mutual term is negative: raising one strip's
            // voltage induces opposite charge on its neighbour.
            EXPECT_LT(r.rlgc.c_f_per_m.m12, 0);
            EXPECT_GT(r.rlgc.l_h_per_m.m12, 0);
        }
    }
}

// Hammerstad and Jensen's thin-strip microstrip (IEEE MTT-S Digest 1980, 407-409) states
// 0.01 % for Z0 in air and 0.2 % for eeff: the solver agrees within those plus its own.
TEST(LineAdapter, ThinMicrostripAgreesWithHammerstadJensen) {
    // u is w/h, so with h = 0.3 mm the widths are 0.06, 0.3 and 1.5 mm.
    for (auto [u, er] : {std::pair{0.2, 2.2}, {1.0, 4.4}, {5.0, 9.8}}) {
        lines::line_section s = section(line_type::microstrip);
        s.er = er;
        s.w_m = u * s.h_m;
        s.t_m = 0;
        field_options o;
        // The default accuracy of 1e-3 would exceed the 5e-4 allowed for the impedance below.
        o.solver.accuracy = 1e-4;
        const field_line_solver f(geometry(s.type), s, no_dispersion(), o);
        const lines::mode_values v = f.at(1e9).modes[0];
        const lines::quasi_static_line hj = lines::quasi_static(er, s.w_m, s.h_m, 0);
        EXPECT_NEAR(v.eeff_static / hj.eeff, 1, 2.5e-3) << "u " << u;
        // Z0 sqrt(eeff) is the impedance in air, which separates the 0.01 % claim from the looser
        // one for eeff. The remaining 0.04 % is left for the solver.
        EXPECT_NEAR(v.z0_static_ohm * std::sqrt(v.eeff_static) / (hj.z0_ohm * std::sqrt(hj.eeff)),
                    1, 5e-4)
            << "u " << u;
    }
}

TEST(LineAdapter, OffsetStriplineWithEqualSpacingsIsTheCentredOne) {
    lines::line_section s = section(line_type::stripline);
    const double centred =
        field_line_solver(geometry(s.type), s, no_dispersion(), {}).at(1e9).modes[0].z0_static_ohm;
    // Only the upper spacing grows, from 0.3 to 0.5 mm. The 2 % rise required below is well above
    // the solver's default error of 0.1 %.
    s.h_above_m = 0.5e-3;
    const double offset =
        field_line_solver(geometry(s.type), s, no_dispersion(), {}).at(1e9).modes[0].z0_static_ohm;
    // Farther from the upper plane: a higher impedance.
    EXPECT_GT(offset, centred * 1.02);
}

// Each variant sets one option on the same bare microstrip, so every comparison isolates that
// option's effect.
TEST(LineAdapter, MaskCoverAndEtchChangeTheLineAsTheyShould) {
    const lines::line_section s = section(line_type::microstrip);
    const lines::mode_values bare =
        field_line_solver(geometry(s.type), s, no_dispersion(), {}).at(1e9).modes[0];
    field_options mask;
    mask.mask = coating{20e-6, 12e-6, {3.6, 0.02}};
    const lines::mode_values coated =
        field_line_solver(geometry(s.type), s, no_dispersion(), mask).at(1e9).modes[0];
    field_options cover;
    // The cover has the substrate's er, so eeff comes near 4.3 but stays below it, as some field
    // still reaches the air above.
    cover.cover = cover_layer{0.2e-3, {4.3, 0.02}};
    const lines::mode_values buried =
        field_line_solver(geometry(s.type), s, no_dispersion(), cover).at(1e9).modes[0];
    field_options etch;
    // The angle is measured from the strip's base. At 60 degrees each side loses 35 um / tan 60 =
    // 20 um, so the top face shrinks from 250 to about 210 um, capacitance falls and Z0 rises.
    etch.etch_angle_deg = 60;
    const lines::mode_values etched =
        field_line_solver(geometry(s.type), s, no_dispersion(), etch).at(1e9).modes[0];
    EXPECT_GT(coated.eeff_static, bare.eeff_static);
    EXPECT_LT(coated.z0_static_ohm, bare.z0_static_ohm);
    EXPECT_GT(buried.eeff_static, coated.eeff_static);
    EXPECT_LT(buried.eeff_static, 4.3);
    EXPECT_GT(etched.z0_static_ohm, bare.z0_static_ohm);
    field_options box;
    box.enclosure_m = 1e-3;
    const lines::mode_values boxed =
        field_line_solver(geometry(s.type), s, no_dispersion(), box).at(1e9).modes[0];
    // The enclosure's metal adds capacitance and lowers Z0, but at 1 mm against a 0.3 mm substrate
    // the change must stay under 10 %.
    EXPECT_LT(boxed.z0_static_ohm, bare.z0_static_ohm);
    EXPECT_GT(boxed.z0_static_ohm, 0.9 * bare.z0_static_ohm);
}

TEST(LineAdapter, DispersionIsAppliedOnlyWhenAskedAndOnlyToMicrostrip) {
    const lines::line_section s = section(line_type::microstrip);
    lines::model_options kj;
    kj.dispersion = lines::dispersion_model::kirschning_jansen;
    const lines::mode_values plain =
        field_line_solver(geometry(s.type), s, no_dispersion(), {}).at(20e9).modes[0];
    const lines::mode_values dispersed =
        field_line_solver(geometry(s.type), s, kj, {}).at(20e9).modes[0];
    EXPECT_GT(dispersed.eeff, plain.eeff * 1.01);
    // Exact equality is intended: dispersion may alter only the values at frequency, never the
    // static solution.
    EXPECT_EQ(dispersed.eeff_static, plain.eeff_static);
    // The constructor itself must throw, before any frequency is asked for.
    EXPECT_THROW(field_line_solver(stripline_geometry, section(line_type::stripline), kj, {}),
                 lines::model_error);
}

TEST(LineAdapter, OptionsTheLineCannotHoldAreErrorsNamingThem) {
    struct bad {
        line_type type;
        field_options opt;
        const char* what;
    };
    field_options mask, cover, both, angle, thin_cover;
    mask.mask = coating{20e-6, 0, {3.6, 0}};
    cover.cover = cover_layer{0.2e-3, {4.3, 0}};
    // 20 um is less than the 35 um strip, whereas the 0.2 mm cover above clears it.
    thin_cover.cover = cover_layer{20e-6, {4.3, 0}};
    // Either setting alone would leave a top face (200 um, or 250 - 2 * 35 = 180 um), so only the
    // combination is at fault.
    both.top_width_m = 0.2e-3;
    both.etch_angle_deg = 45;
    // At 5 degrees each side would recede 35 um / tan 5 = 400 um, more than half the 250 um width.
    angle.etch_angle_deg = 5;
    for (const bad& b : std::vector<bad>{
             {line_type::stripline, mask, "{mask-t}: a stripline has no surface to coat"},
             {line_type::coupled_stripline, cover, "{cover-h}: a stripline is already buried"},
             {line_type::microstrip, thin_cover,
              "{cover-h}: the cover must be thicker than the strip"},
             {line_type::microstrip, both, "{w-top} and {etch-angle}: give one of them"},
             {line_type::microstrip, angle, "{etch-angle}: the strip's top face would vanish"}}) {
        try {
            // Building the cross-section must already raise the error, with no solve. If it
            // returns, the failure is recorded and the loop goes on to the next case.
            line_cross_section(geometry(b.type), section(b.type), b.opt);
            ADD_FAILURE() << "accepted: " << b.what;
        } catch (const lines::model_error& e) {
            // The whole message is compared, so rewording one, or renaming an option in braces,
            // means updating this table.
            EXPECT_EQ(std::string(e.what()), b.what);
        }
    }
}

} // namespace
