// The field solver's error estimate against an independent reference on thick coplanar
// lines, in an enclosure and open: a finite-volume Laplace solve of the same cross-section
// (laplace_box.hpp), Richardson-extrapolated in the grid and, for the open lines, in the size
// of the box. The estimate must bound the solver's difference from the reference plus the
// reference's own uncertainty, on C, on C0 (hence L), on Z0 and on eeff.
//
// The open lines, and cpw with t = 0.1 g in the 0.3 mm box, need larger references (8 to
// 30 s each at -O2): they run when MICROSTRIP_SLOW_VALIDATION is set, and are skipped
// otherwise.
#include "comparison.hpp"
#include "laplace_box.hpp"
#include "lines/constants.hpp"

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using namespace validation;

constexpr double w_m = 0.2e-3, g_m = 0.1e-3, sub_h_m = 0.25e-3, sub_er = 4.4;

struct boxed_case {
    const char* name;
    line_type type;
    double t_over_g;
    double ground_w_m;  // 0: semi-infinite (the reference cuts the grounds off at 3 mm)
    double enclosure_m; // 0: open (the reference's box grows until it no longer matters)
    bool slow = false;  // run only with MICROSTRIP_SLOW_VALIDATION set
};

// The reference's box: the enclosure's walls, lid and (cpw) floor at d from the conductors
// and the stack, as the field solver's --enclosure puts them.
boxed_section box_of(const boxed_case& c, double d) {
    boxed_section s;
    const double t = c.t_over_g * g_m, b = 0.5 * w_m + g_m;
    const double gw = c.ground_w_m > 0 ? c.ground_w_m : 3e-3;
    const bool cpw = c.type == line_type::cpw;
    const double y_strip = cpw ? d + sub_h_m : sub_h_m;
    s.x_wall = b + gw + d;
    s.y_top = y_strip + d;
    s.layers.push_back({cpw ? d : 0, y_strip, sub_er});
    s.conductors.push_back({0, 0.5 * w_m, y_strip, y_strip + t, 1});
    s.conductors.push_back({b, b + gw, y_strip, y_strip + t, 0});
    return s;
}

// C, C0, Z0 and eeff, each extrapolated from its own sequence (the errors of C and C0 on
// one grid are alike, and cancel in eeff).
struct reference {
    extrapolated c, c0, z0, eeff;
};

double z0_of(double c, double c0) {
    return 1 / (lines::speed_of_light_m_per_s * std::sqrt(c * c0));
}

reference extrapolate(const std::vector<double>& c, const std::vector<double>& c0) {
    std::vector<double> z, e;
    for (std::size_t i = 0; i < c.size(); ++i) {
        z.push_back(z0_of(c[i], c0[i]));
        e.push_back(c[i] / c0[i]);
    }
    return {richardson(c), richardson(c0), richardson(z), richardson(e)};
}

// On grids of 4 to 32 intervals per unit segment (the coarser 2 to 16 leave the reference
// an uncertainty of 0.01 to 0.02 %, as large as the solver's error).
reference grid_reference(const boxed_section& s) {
    std::vector<double> c, c0;
    for (int n = 4; n <= 32; n *= 2) {
        c.push_back(boxed_capacitance(s, n, false));
        c0.push_back(boxed_capacitance(s, n, true));
    }
    return extrapolate(c, c0);
}

// An open line: boxes at 2, 4 and 8 mm that carry no flux, extrapolated in the box size;
// the largest grid uncertainty of the boxes is added.
reference open_reference(const boxed_case& k) {
    std::vector<double> c, c0;
    reference grid{};
    for (double d : {2e-3, 4e-3, 8e-3}) {
        boxed_section s = box_of(k, d);
        s.walls_grounded = false;
        s.floor_grounded = k.type != line_type::cpw;
        const reference r = grid_reference(s);
        c.push_back(r.c.value);
        c0.push_back(r.c0.value);
        for (auto [all, one] : {std::pair{&grid.c, &r.c},
                                {&grid.c0, &r.c0},
                                {&grid.z0, &r.z0},
                                {&grid.eeff, &r.eeff}})
            all->uncertainty = std::max(all->uncertainty, one->uncertainty);
    }
    reference r = extrapolate(c, c0);
    r.c.uncertainty += grid.c.uncertainty;
    r.c0.uncertainty += grid.c0.uncertainty;
    r.z0.uncertainty += grid.z0.uncertainty;
    r.eeff.uncertainty += grid.eeff.uncertainty;
    return r;
}

class BoxedCoplanar : public ::testing::TestWithParam<boxed_case> {};

TEST_P(BoxedCoplanar, ErrorEstimateBoundsTheDifferenceFromAFiniteDifferenceReference) {
    const boxed_case& k = GetParam();
    if (k.slow && !std::getenv("MICROSTRIP_SLOW_VALIDATION"))
        GTEST_SKIP() << "a slow reference: set MICROSTRIP_SLOW_VALIDATION to run it";
    const auto start = std::chrono::steady_clock::now();
    const reference ref =
        k.enclosure_m > 0 ? grid_reference(box_of(k, k.enclosure_m)) : open_reference(k);
    const double ref_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    line_section s;
    s.type = k.type;
    s.er = sub_er;
    s.h_m = sub_h_m;
    s.w_m = w_m;
    s.g_m = g_m;
    s.t_m = k.t_over_g * g_m;
    s.ground_w_m = k.ground_w_m;
    lines::model_options mo;
    mo.dispersion = lines::dispersion_model::none;
    fields::field_options fo;
    if (k.enclosure_m > 0) fo.enclosure_m = k.enclosure_m;
    const fields::field_line_solver f(*mline::line_type_of(s.type).field, s, mo, fo);
    const fields::field_solution& sol = f.solution();
    const double est = sol.error_estimate();

    const double c = sol.c_f_per_m()(0, 0), c0 = sol.c0_f_per_m()(0, 0);
    struct row {
        const char* what;
        double field;
        extrapolated ref;
    };
    const row rows[] = {
        {"C", c, ref.c},
        {"C0", c0, ref.c0},
        {"Z0", z0_of(c, c0), ref.z0},
        {"eeff", c / c0, ref.eeff},
    };
    std::printf("[ boxed coplanar ] %-28s", k.name);
    for (const row& r : rows) {
        const double d = relative(r.field, r.ref.value), u = r.ref.uncertainty / r.ref.value;
        std::printf(" %s %+.4f%% (+-%.4f%%)", r.what, 100 * d, 100 * u);
        EXPECT_LE(std::fabs(d) + u, est)
            << k.name << ": " << r.what << " field " << r.field << ", reference " << r.ref.value
            << " +- " << r.ref.uncertainty << ", estimate " << est;
    }
    std::printf(" estimate %.4f%%, Z0 %.4f ohm, eeff %.4f (reference %.1f s)\n", 100 * est,
                ref.z0.value, ref.eeff.value, ref_seconds);
}

const boxed_case cases[] = {
    // The cross-sections of the report in a box (0.3 mm), with 0.3 mm grounds and with
    // semi-infinite ones.
    {"cpw_t0.1g_box", line_type::cpw, 0.1, 0.3e-3, 0.3e-3, true},
    {"gcpw_t0.3g_box", line_type::gcpw, 0.3, 0, 0.3e-3},
    {"cpw_t0.1g_box_wide_grounds", line_type::cpw, 0.1, 0, 0.3e-3, true},
    // Thick strips in a tight box (the lid 0.1 mm over the substrate), 0.3 mm grounds.
    {"cpw_t0.3g_tight_box", line_type::cpw, 0.3, 0.3e-3, 0.1e-3},
    {"cpw_t0.5g_tight_box", line_type::cpw, 0.5, 0.3e-3, 0.1e-3},
    {"gcpw_t0.1g_tight_box", line_type::gcpw, 0.1, 0.3e-3, 0.1e-3},
    {"gcpw_t0.5g_tight_box", line_type::gcpw, 0.5, 0.3e-3, 0.1e-3},
    {"gcpw_t0.5g_box", line_type::gcpw, 0.5, 0.3e-3, 0.3e-3},
    // Open: no enclosure.
    {"cpw_t0.3g_open", line_type::cpw, 0.3, 0.3e-3, 0, true},
    {"gcpw_t0.1g_open", line_type::gcpw, 0.1, 0.3e-3, 0, true},
    {"gcpw_t0.3g_open", line_type::gcpw, 0.3, 0.3e-3, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Validation, BoxedCoplanar, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<boxed_case>& i) {
                             std::string n = i.param.name;
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

} // namespace
