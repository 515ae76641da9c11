#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lines/coplanar/backed_coplanar_mapping.hpp"
#include "lines/coplanar/cpw.hpp"
#include "lines/coplanar/cpw_mapping.hpp"
#include "numerics/elliptic.hpp"

using namespace lines;

namespace {

// K(k) = R_F(0, k'², 1) by Carlson's duplication (B. C. Carlson, "Numerical computation of
// real or complex elliptic integrals", Numerical Algorithms 10, 1995, pp. 13-26): a method
// unlike the library's arithmetic-geometric mean.
double carlson_rf(double x, double y, double z) {
    for (int i = 0; i < 100; ++i) {
        const double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
        const double l = sx * (sy + sz) + sy * sz;
        x = (x + l) / 4;
        y = (y + l) / 4;
        z = (z + l) / 4;
        const double a = (x + y + z) / 3;
        const double dx = (a - x) / a, dy = (a - y) / a, dz = (a - z) / a;
        if (std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) < 1e-3) {
            const double e2 = dx * dy - dz * dz;
            const double e3 = dx * dy * dz;
            return (1 - e2 / 10 + e3 / 14 + e2 * e2 / 24 - 3 * e2 * e3 / 44) / std::sqrt(a);
        }
    }
    return NAN;
}

// K(k) from k', and K(k)/K(k') from k and k'.
double k_of_complement(double kp) {
    return carlson_rf(0, kp * kp, 1);
}
double k_of(double k) {
    return k_of_complement(std::sqrt((1 - k) * (1 + k)));
}
double ratio(double k, double kp) {
    return k_of_complement(kp) / k_of_complement(k);
}
double ratio(double k) {
    return ratio(k, std::sqrt((1 - k) * (1 + k)));
}

constexpr double pi = std::numbers::pi;
const double eta0 = 4e-7 * pi * 299792458.0;

// ∫ from α to β of f(p) / √((p − α)(β − p)) dp by the tanh-sinh rule (H. Takahasi and
// M. Mori, "Double exponential formulas for numerical integration", Publ. RIMS Kyoto Univ.
// 9, pp. 721-741, 1974): p = m + r tanh((π/2) sinh t), which takes the ends' inverse square
// roots into a weight (π/2) cosh t / cosh((π/2) sinh t) that falls double-exponentially.
template <class F>
double tanh_sinh(F&& f, double alpha, double beta) {
    const double m = (alpha + beta) / 2, r = (beta - alpha) / 2;
    const double step = 1.0 / 128;
    double sum = 0;
    for (int i = -6 * 128; i <= 6 * 128; ++i) {
        const double t = i * step;
        const double u = pi / 2 * std::sinh(t);
        sum += f(m + r * std::tanh(u)) * (pi / 2) * std::cosh(t) / std::cosh(u);
    }
    return sum * step;
}

// The substrate of gcpw with finite grounds written directly in p = tanh²(πx/2h): the zero
// p0 of the potential's derivative on the wall (p(c), 1) that holds the coplanar ground and
// the ground plane at one potential, then the strip's flux over the slot's potential.
double three_electrode_ratio(double a, double b, double c, double h) {
    auto p_of = [h](double x) { return std::pow(std::tanh(std::numbers::pi * x / (2 * h)), 2); };
    const double pa = p_of(a), pb = p_of(b), pc = p_of(c);
    auto root = [](double x) { return std::sqrt(std::fabs(x)); };
    const double i0 = tanh_sinh([&](double p) { return 1 / root(p * (p - pa) * (p - pb)); }, pc, 1);
    const double i1 =
        tanh_sinh([&](double p) { return (p - pc) / root(p * (p - pa) * (p - pb)); }, pc, 1);
    const double p0 = pc + i1 / i0;
    const double strip =
        tanh_sinh([&](double p) { return (p0 - p) / root((p - pb) * (p - pc) * (p - 1)); }, 0, pa);
    const double slot =
        tanh_sinh([&](double p) { return (p0 - p) / root(p * (p - pc) * (p - 1)); }, pa, pb);
    return strip / slot;
}

struct coplanar_case {
    double er, w, g, wg, h;
};

// Cases of ordinary proportions, where the moduli computed directly from their textbook
// forms keep their digits.
const coplanar_case cases[] = {
    {9.8, 0.5e-3, 0.25e-3, 0, 0.635e-3}, {4.4, 1e-3, 0.2e-3, 0, 1.6e-3},
    {3.0, 0.3e-3, 0.3e-3, 0, 0.2e-3},    {9.8, 0.5e-3, 0.25e-3, 1e-3, 0.635e-3},
    {4.4, 1e-3, 0.2e-3, 0.4e-3, 1.6e-3}, {12.9, 70e-6, 45e-6, 200e-6, 100e-6},
};

line_section section_of(line_type type, const coplanar_case& c, double t = 0) {
    line_section s;
    s.type = type;
    s.er = c.er;
    s.w_m = c.w;
    s.g_m = c.g;
    s.ground_w_m = c.wg;
    s.h_m = c.h;
    s.t_m = t;
    return s;
}

mode_values static_mode(const line_section& s) {
    return make_cpw_solver(s, {.dispersion = dispersion_model::none})->at(0).modes[0];
}

} // namespace

TEST(EllipticIntegrals, RatioAgreesWithCarlsonsIntegralOverEveryModulus) {
    for (double k : {1e-9, 1e-4, 0.01, 0.3, 0.5, 0.7071, 0.9, 0.999, 0.99999}) {
        const double kp = std::sqrt((1 - k) * (1 + k));
        const numerics::modulus m{2 * std::log(k), 2 * std::log(kp)};
        EXPECT_NEAR(numerics::elliptic_k(m) / k_of_complement(kp), 1, 1e-13) << k;
        EXPECT_NEAR(numerics::elliptic_k_ratio(m) / ratio(k, kp), 1, 1e-13) << k;
        // and the complement, k' near 0
        const numerics::modulus mc{m.ln_kp2, m.ln_k2};
        EXPECT_NEAR(numerics::elliptic_k_ratio(mc) * ratio(k, kp), 1, 1e-13) << k;
    }
}

// The thin-strip conformal-mapping results, written here from their textbook forms.
TEST(Coplanar, ThinStripMatchesTheConformalMapping) {
    for (const coplanar_case& c : cases) {
        const double a = c.w / 2, b = a + c.g, cc = b + c.wg;
        const double q = pi / (2 * c.h);
        double k0 = a / b;
        double k1 = std::sinh(q * a) / std::sinh(q * b);
        if (c.wg > 0) {
            k0 *= std::sqrt((cc * cc - b * b) / (cc * cc - a * a));
            const double sa = std::sinh(q * a), sb = std::sinh(q * b), sc = std::sinh(q * cc);
            k1 *= std::sqrt((sc * sc - sb * sb) / (sc * sc - sa * sa));
        }
        const double k3 = std::tanh(q * a) / std::tanh(q * b);
        {
            const double eeff = 1 + (c.er - 1) / 2 * ratio(k1) / ratio(k0);
            const double z0 = eta0 / (4 * std::sqrt(eeff)) / ratio(k0);
            const mode_values m = static_mode(section_of(line_type::cpw, c));
            EXPECT_NEAR(m.eeff / eeff, 1, 1e-9) << c.w << " " << c.wg;
            EXPECT_NEAR(m.z0_ohm / z0, 1, 1e-9) << c.w << " " << c.wg;
        }
        if (c.wg == 0) { // finite grounds on gcpw: BackedFiniteGroundsSolveTheThreeElectrodeMap
            const double r0 = ratio(k0), r3 = ratio(k3);
            const double eeff = (r0 + c.er * r3) / (r0 + r3);
            const double z0 = eta0 / (2 * std::sqrt(eeff) * (r0 + r3));
            const mode_values m = static_mode(section_of(line_type::gcpw, c));
            EXPECT_NEAR(m.eeff / eeff, 1, 1e-9) << c.w << " " << c.wg;
            EXPECT_NEAR(m.z0_ohm / z0, 1, 1e-9) << c.w << " " << c.wg;
        }
    }
}

// A substrate far thicker than the line fills half the space: εeff = (εr + 1)/2, for
// either kind, and the ground plane far below no longer matters. (Finite grounds on gcpw
// approach it only as 1/ln h: BackedFiniteGroundsSolveTheThreeElectrodeMap.)
TEST(Coplanar, ThickSubstrateGivesTheMeanPermittivity) {
    for (line_type type : {line_type::cpw, line_type::gcpw})
        for (double wg : {0.0, 1e-3}) {
            if (type == line_type::gcpw && wg > 0) continue;
            const mode_values m = static_mode(section_of(type, {6.0, 0.4e-3, 0.1e-3, wg, 1.0}));
            EXPECT_NEAR(m.eeff, 3.5, 1e-6) << wg;
        }
}

// gcpw with finite grounds: the substrate's three electrodes (strip, coplanar grounds, ground
// plane) against the same mapping written here in p directly with another quadrature; as
// the grounds widen, the semi-infinite modulus k = tanh(πa/2h)/tanh(πb/2h); as the substrate
// deepens, the finite-ground coplanar line in a half space, approached as 1/ln h (a far plane
// in two dimensions takes a share of the flux that falls only logarithmically), so that the
// deviation times ln(2h/πc) settles to a constant.
TEST(Coplanar, BackedFiniteGroundsSolveTheThreeElectrodeMap) {
    for (const coplanar_case& c : cases) {
        if (c.wg == 0) continue;
        const double a = c.w / 2, b = a + c.g, cc = b + c.wg;
        const double r3 = three_electrode_ratio(a, b, cc, c.h);
        EXPECT_NEAR(backed_finite_ground_ratio(a, c.g, c.wg, c.h) / r3, 1, 1e-12) << c.w;
        const double k0 = a / b * std::sqrt((cc * cc - b * b) / (cc * cc - a * a));
        const double r0 = ratio(k0);
        const double eeff = (r0 + c.er * r3) / (r0 + r3);
        const mode_values m = static_mode(section_of(line_type::gcpw, c));
        EXPECT_NEAR(m.eeff / eeff, 1, 1e-12) << c.w;
        EXPECT_NEAR(m.z0_ohm / (eta0 / (2 * std::sqrt(eeff) * (r0 + r3))), 1, 1e-12) << c.w;
        // Wide grounds: the semi-infinite modulus, up to the finite ground's exp(−π wg/h).
        const double semi = ratio(std::tanh(pi * a / (2 * c.h)) / std::tanh(pi * b / (2 * c.h)));
        for (double wide : {6.0, 12.0, 100.0})
            EXPECT_NEAR(backed_finite_ground_ratio(a, c.g, wide * c.h, c.h) / semi, 1,
                        1e-13 + 10 * std::exp(-pi * wide))
                << wide;
        // A narrower ground holds less of the strip's flux than a wide one, more than none.
        EXPECT_LT(backed_finite_ground_ratio(a, c.g, c.wg / 10, c.h),
                  backed_finite_ground_ratio(a, c.g, c.wg, c.h));
    }
    const double a = 0.25e-3, g = 0.2e-3, wg = 0.3e-3, c = a + g + wg;
    const double half_space = numerics::elliptic_k_ratio(air_modulus(a, g, wg));
    double previous = HUGE_VAL;
    std::vector<double> settled;
    for (double depth : {1e8, 1e16, 1e32}) {
        const double deviation = backed_finite_ground_ratio(a, g, wg, depth * c) / half_space - 1;
        EXPECT_GT(deviation, 0) << depth;
        EXPECT_LT(deviation, previous) << depth;
        previous = deviation;
        settled.push_back(deviation * std::log(2 * depth / pi));
    }
    EXPECT_NEAR(settled[1] / settled[0], 1, 0.05);
    EXPECT_NEAR(settled[2] / settled[1], 1, 0.02);
}

// Extreme proportions stay finite and monotonic: a substrate 1000 times thinner than the
// gap (whose modulus underflows a double) and a gap 1e6 times narrower than the strip.
TEST(Coplanar, ExtremeProportionsStayFinite) {
    for (line_type type : {line_type::cpw, line_type::gcpw}) {
        const mode_values thin = static_mode(section_of(type, {4.0, 1e-3, 1e-3, 0, 1e-6}));
        EXPECT_TRUE(std::isfinite(thin.z0_ohm) && thin.z0_ohm > 0);
        EXPECT_GE(thin.eeff, 1);
        const mode_values narrow = static_mode(section_of(type, {4.0, 1e-3, 1e-9, 1e-3, 1e-3}));
        EXPECT_TRUE(std::isfinite(narrow.z0_ohm) && narrow.z0_ohm > 0);
        EXPECT_LT(narrow.z0_ohm,
                  static_mode(section_of(type, {4.0, 1e-3, 2e-9, 1e-3, 1e-3})).z0_ohm);
    }
}

TEST(Coplanar, AirGivesUnitPermittivityAtEveryFrequencyAndThickness) {
    for (line_type type : {line_type::cpw, line_type::gcpw})
        for (double t : {0.0, 20e-6}) {
            line_section s = section_of(type, {1.0, 0.5e-3, 0.2e-3, 0, 0.5e-3}, t);
            s.tand = 0.01;
            s.rho_ohm_m = 1.72e-8;
            const auto solver = make_cpw_solver(s, {});
            for (double f : {0.0, 1e9, 100e9}) {
                const mode_values m = solver->at(f).modes[0];
                EXPECT_EQ(m.eeff, 1);
                EXPECT_EQ(m.eeff_static, 1);
                EXPECT_EQ(m.alpha_d_np_per_m, 0);
            }
        }
}

// The thickness, finite grounds and the ground plane move the impedance the way their
// capacitance does.
TEST(Coplanar, CorrectionsMoveTheImpedanceTheRightWay) {
    const coplanar_case c{4.4, 0.6e-3, 0.15e-3, 0, 0.8e-3};
    for (line_type type : {line_type::cpw, line_type::gcpw}) {
        const double thin = static_mode(section_of(type, c)).z0_ohm;
        EXPECT_LT(static_mode(section_of(type, c, 35e-6)).z0_ohm, thin);
        EXPECT_GT(static_mode(section_of(type, {c.er, c.w, c.g, 0.3e-3, c.h})).z0_ohm, thin);
    }
    EXPECT_LT(static_mode(section_of(line_type::gcpw, c)).z0_ohm,
              static_mode(section_of(line_type::cpw, c)).z0_ohm);
}

// Frankel's dispersion starts at the static values and rises towards εr; the impedance
// falls with it at a constant inductance.
TEST(Coplanar, DispersionRisesTowardsTheSubstrate) {
    for (line_type type : {line_type::cpw, line_type::gcpw}) {
        const auto solver = make_cpw_solver(section_of(type, cases[0]), {});
        const mode_values dc = solver->at(0).modes[0];
        double last = dc.eeff;
        for (double f : {1e9, 10e9, 100e9, 1e12}) {
            const mode_values m = solver->at(f).modes[0];
            EXPECT_GT(m.eeff, last) << f;
            EXPECT_LT(m.eeff, cases[0].er) << f;
            EXPECT_NEAR(m.z0_ohm * std::sqrt(m.eeff), dc.z0_ohm * std::sqrt(dc.eeff), 1e-9);
            last = m.eeff;
        }
    }
}

// Over a thick substrate with semi-infinite grounds the conductor loss is the closed form of
// Owyang and Wu (1958) as Gupta et al. give it, αc = Rs √εeff / (480π K K' (1 − k²)) {…},
// here as R'/2 = αc Z0 with their 480π = 4 η0 for η0 = 120π:
//   αc Z0 = Rs / (16 K(k)² (1 − k²)) · {(π + ln(8πa(1−k)/(t(1+k))))/a
//                                       + (π + ln(8πb(1−k)/(t(1+k))))/b},  k = a/b.
TEST(Coplanar, ConductorLossIsOwyangAndWusOverAThickSubstrate) {
    for (const coplanar_case& c : {coplanar_case{9.8, 0.5e-3, 0.25e-3, 0, 1.0},
                                   coplanar_case{4.4, 0.2e-3, 0.2e-3, 0, 1.0}}) {
        const double t = 10e-6, rho = 1.72e-8, f = 1e9;
        line_section s = section_of(line_type::cpw, c, t);
        s.rho_ohm_m = rho;
        const mode_values m = make_cpw_solver(s, {})->at(f).modes[0];
        const double a = c.w / 2, b = a + c.g, k = a / b;
        const double rs = std::sqrt(pi * f * 4e-7 * pi * rho);
        const double kk = k_of(k);
        const double cut = 8 * pi * (1 - k) / (t * (1 + k));
        const double owyang = rs / (16 * kk * kk * (1 - k * k)) *
                              ((pi + std::log(cut * a)) / a + (pi + std::log(cut * b)) / b);
        EXPECT_NEAR(m.alpha_c_np_per_m * m.z0_static_ohm / owyang, 1, 1e-7) << c.w;
    }
}

TEST(Coplanar, LossesArePositiveAndVanishWithoutTheirCause) {
    for (line_type type : {line_type::cpw, line_type::gcpw}) {
        line_section s = section_of(type, cases[1], 35e-6);
        const mode_values lossless = make_cpw_solver(s, {})->at(5e9).modes[0];
        EXPECT_EQ(lossless.alpha_c_np_per_m, 0);
        EXPECT_EQ(lossless.alpha_d_np_per_m, 0);
        s.rho_ohm_m = 1.72e-8;
        s.tand = 0.02;
        const line_result r = make_cpw_solver(s, {})->at(5e9);
        EXPECT_GT(r.modes[0].alpha_c_np_per_m, 0);
        EXPECT_GT(r.modes[0].alpha_d_np_per_m, 0);
        EXPECT_NEAR(r.rlgc.r_ohm_per_m.m11, 2 * r.modes[0].z0_ohm * r.modes[0].alpha_c_np_per_m,
                    1e-12);
    }
}

TEST(Coplanar, GeometriesTheModelCannotHoldNameTheirOption) {
    struct bad {
        line_section section;
        model_options options;
        const char* option;
    };
    auto with = [](auto change) {
        line_section s = section_of(line_type::cpw, cases[1]);
        change(s);
        return s;
    };
    const bad cases_[] = {
        {with([](line_section& s) { s.t_m = s.g_m; }), {}, "{t}"},
        {with([](line_section& s) { s.g_m = 0; }), {}, "{g}"},
        {with([](line_section& s) { s.w_m = -1e-3; }), {}, "{w}"},
        {with([](line_section& s) { s.h_m = 0; }), {}, "{h}"},
        {with([](line_section& s) { s.ground_w_m = -1e-3; }), {}, "{ground-w}"},
        {with([](line_section&) {}),
         {.dispersion = dispersion_model::hammerstad_jensen},
         "{dispersion}"},
    };
    for (const bad& b : cases_) {
        try {
            make_cpw_solver(b.section, b.options);
            ADD_FAILURE() << b.option;
        } catch (const model_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(b.option, 0), 0u) << e.what();
        }
    }
}

TEST(Coplanar, RangeNotesNameTheirModels) {
    auto models = [](const line_section& s, double f) {
        std::string names;
        for (const range_note& n : make_cpw_solver(s, {})->out_of_range(f))
            names += n.model + ";";
        return names;
    };
    line_section s = section_of(line_type::gcpw, cases[1]);
    EXPECT_EQ(models(s, 1e9), "");
    EXPECT_EQ(models(s, 1e13), "Frankel coplanar dispersion;");
    // Finite grounds narrower than the substrate are mapped exactly: no note.
    s.ground_w_m = 0.5e-3;
    EXPECT_EQ(models(s, 1e9), "");
    s.type = line_type::cpw;
    EXPECT_EQ(models(s, 1e9), "");
}
