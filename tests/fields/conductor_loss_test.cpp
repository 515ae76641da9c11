// Conductor loss from DC to the skin-effect regime, against a finely meshed solution of the
// current distribution written here: each conductor is cut into rectangular cells of
// uniform current density, coupled by the exact mutual vector potential of uniform
// rectangles (the partial-inductance method, Ruehli, IBM J. Res. Dev. 16, 1972, 470-481),
// with rho J + j omega A = U on every cell of a conductor.
#include "fields/field_solution.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>

namespace {

using namespace fields;
using cplx = std::complex<double>;

constexpr double pi = std::numbers::pi;
constexpr double mu0 = 4e-7 * pi;
constexpr double rho_cu = 1.72e-8;

// Antiderivative in x and y of ln(x^2 + y^2).
double log_area_antiderivative(double x, double y) {
    double f = -3 * x * y;
    const double r2 = x * x + y * y;
    if (r2 > 0) f += x * y * std::log(r2);
    if (x != 0) f += x * x * std::atan(y / x);
    if (y != 0) f += y * y * std::atan(x / y);
    return f;
}

struct cell {
    double x0, x1, y0, y1;
    int conductor;
    double area() const { return (x1 - x0) * (y1 - y0); }
};

// Nodes on [0, len], graded geometrically toward both ends from a first cell of size first.
std::vector<double> graded(double len, double first, double ratio) {
    std::vector<double> half{0};
    double h = first;
    while (half.back() + h < 0.5 * len) {
        half.push_back(half.back() + h);
        h *= ratio;
    }
    std::vector<double> nodes = half;
    nodes.back() = 0.5 * len;
    for (int i = static_cast<int>(half.size()) - 2; i >= 0; --i)
        nodes.push_back(len - half[i]);
    return nodes;
}

struct rect {
    double x_left, width, y_bottom, thickness;
};

// The resistance per unit length of a unit current out on conductor 0 and back on 1, or,
// over a perfect plane at y = 0 (each cell's image carrying the opposite current), out on
// conductor 0 and back in the plane.
double filament_resistance(const std::vector<rect>& rects, double f_hz, double first,
                           bool over_plane = false) {
    std::vector<cell> cells;
    for (int c = 0; c < static_cast<int>(rects.size()); ++c) {
        const rect& r = rects[c];
        const std::vector<double> xs = graded(r.width, first, 1.35),
                                  ys = graded(r.thickness, first, 1.35);
        for (std::size_t i = 1; i < xs.size(); ++i)
            for (std::size_t j = 1; j < ys.size(); ++j)
                cells.push_back({r.x_left + xs[i - 1], r.x_left + xs[i], r.y_bottom + ys[j - 1],
                                 r.y_bottom + ys[j], c});
    }
    const int n = static_cast<int>(cells.size());
    const double omega = 2 * pi * f_hz;
    Eigen::MatrixXcd a = Eigen::MatrixXcd::Zero(n + 2, n + 2);
    Eigen::VectorXcd b = Eigen::VectorXcd::Zero(n + 2);
    for (int i = 0; i < n; ++i) {
        const double px = 0.5 * (cells[i].x0 + cells[i].x1), py = 0.5 * (cells[i].y0 + cells[i].y1);
        for (int k = 0; k < n; ++k) {
            const cell& c = cells[k];
            auto over = [&](double y0, double y1) {
                return 0.5 * (log_area_antiderivative(c.x1 - px, y1 - py) -
                              log_area_antiderivative(c.x0 - px, y1 - py) -
                              log_area_antiderivative(c.x1 - px, y0 - py) +
                              log_area_antiderivative(c.x0 - px, y0 - py));
            };
            const double integral = over(c.y0, c.y1) - (over_plane ? over(-c.y1, -c.y0) : 0);
            // A at cell i from the current I_k spread over cell k.
            a(i, k) = cplx(0, omega) * (-mu0 / (2 * pi)) * integral / c.area();
        }
        a(i, i) += rho_cu / cells[i].area();
        a(i, n + cells[i].conductor) = -1;
        a(n + cells[i].conductor, i) = 1;
    }
    b(n) = 1;
    if (over_plane) {
        // No return conductor: its voltage row pins its (absent) drop to zero instead.
        a(n + 1, n + 1) = 1;
    } else {
        b(n + 1) = -1;
    }
    const Eigen::VectorXcd x = a.partialPivLu().solve(b);
    double p = 0;
    for (int i = 0; i < n; ++i)
        p += rho_cu * std::norm(x(i)) / cells[i].area();
    return p;
}

TEST(ConductorLoss, FollowsTheCurrentDistributionFromDcToTheSkinEffect) {
    // A signal and its return side by side, 200 x 50 um each, 100 um apart, in air.
    const double w = 200e-6, t = 50e-6, gap = 100e-6;
    const std::vector<rect> rects{{-gap / 2 - w, w, 0, t}, {gap / 2, w, 0, t}};
    cross_section cs;
    for (int c = 0; c < 2; ++c) {
        conductor k;
        k.name = c == 0 ? "signal" : "return";
        k.signal = c == 0;
        k.x_left_m = rects[c].x_left;
        k.width_m = w;
        k.y_bottom_m = 0;
        k.thickness_m = t;
        k.rho_ohm_m = rho_cu;
        cs.conductors.push_back(k);
    }
    const field_solution s(cs);
    const double r_dc = 2 * rho_cu / (w * t);
    EXPECT_NEAR(s.at(0).r_ohm_per_m(0, 0) / r_dc, 1, 1e-9);
    // t / delta from 1/4 to 8.
    double worst = 0;
    for (double t_over_delta : {0.25, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 8.0}) {
        const double delta = t / t_over_delta;
        const double f = rho_cu / (pi * mu0 * delta * delta);
        const double reference = filament_resistance(rects, f, std::min(delta / 8, t / 16));
        const double r = s.at(f).r_ohm_per_m(0, 0);
        const double dev = r / reference - 1;
        worst = std::max(worst, std::fabs(dev));
        // Below 5 skin depths R comes from the current inside the conductors; beyond, the
        // surface integral holds the limit of a vanishing skin depth, Wheeler's rule, which
        // lies 4 % above the current of a finite skin depth at this pair's sharp corners
        // (t = 8 delta), where the current spreads over a skin depth instead of following
        // the corner's singularity.
        std::printf("[ cells ] t/delta %5.2f: R %.6g, reference %.6g, %+.2f %%\n", t_over_delta, r,
                    reference, 100 * dev);
        if (t_over_delta < field_solution::transition_depths) {
            EXPECT_LT(std::fabs(dev), 0.03) << "t/delta " << t_over_delta;
        } else {
            EXPECT_GT(dev, 0) << "t/delta " << t_over_delta;
            EXPECT_LT(dev, 0.05) << "t/delta " << t_over_delta;
        }
    }
    RecordProperty("worst_deviation", std::to_string(worst));
}

// A masked pair of 35 um copper strips, 150 um wide and 200 um apart, on 200 um of er 4.4
// over a copper plane (or of the width, gap and height given).
cross_section masked_pair_over_plane(double w = 150e-6, double s = 200e-6, double h = 200e-6) {
    cross_section cs;
    cs.layers.push_back({"substrate", h, {4.4, 0.02}});
    cs.bottom_plane = plane{35e-6, rho_cu, {}};
    for (double x_left : {-0.5 * s - w, 0.5 * s}) {
        conductor k;
        k.name = x_left < 0 ? "1" : "2";
        k.x_left_m = x_left;
        k.width_m = w;
        k.y_bottom_m = h;
        k.thickness_m = 35e-6;
        k.rho_ohm_m = rho_cu;
        cs.conductors.push_back(k);
    }
    cs.mask = coating{20e-6, 0, {3.5, 0}};
    return cs;
}

TEST(ConductorLoss, PlaneReturnCurrentIsMirrorSymmetricAndExact) {
    // R11 = R22 at 5 GHz from the surface current, at 20 MHz (t = 2.4 skin depths) from the
    // cells. On the 120 um pair over 100 um a corner panel's end fell short of its corner by
    // rounding while its mirror image's reached it: only one took the corner's power law,
    // and R11 was 0.2 % above R22.
    for (const cross_section& pair :
         {masked_pair_over_plane(), masked_pair_over_plane(120e-6, 150e-6, 100e-6)}) {
        const field_solution solved(pair);
        for (double f : {5e9, 20e6}) {
            const Eigen::MatrixXd r = solved.at(f).r_ohm_per_m;
            EXPECT_NEAR(r(0, 0) / r(1, 1), 1, 1e-12) << f;
            EXPECT_NEAR(r(0, 1) / r(1, 0), 1, 1e-12) << f;
        }
    }
    const cross_section cs = masked_pair_over_plane();
    const field_solution s(cs);

    // The plane's products against the closed form of the overlap of two images' densities
    // on a plane, (1/pi) (y1 + y2) / ((x1 - x2)^2 + (y1 + y2)^2) for unit line charges at
    // heights y1 and y2, summed over Gauss points of every pair of conductor panels.
    const level_solution& level = s.finest();
    const std::vector<loss_surface> surfaces = loss_surfaces(cs, level);
    ASSERT_EQ(surfaces.size(), 3u); // the two strips, then the plane
    const discretisation& m = level.mesh;
    Eigen::MatrixXd q0 = Eigen::MatrixXd::Zero(2, 2);
    for (int i = 0; i < m.conductor_panel_count; ++i)
        q0.row(m.panels[i].conductor) += m.panels[i].length * level.sigma0.row(i);
    const Eigen::MatrixXd j = level.sigma0 * q0.inverse();
    struct point {
        double x, y;
        Eigen::RowVector2d q;
    };
    std::vector<point> pts;
    const double gx[3] = {-0.7745966692414834, 0, 0.7745966692414834};
    const double gw[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
    for (int i = 0; i < m.conductor_panel_count; ++i) {
        const panel& p = m.panels[i];
        const int n = static_cast<int>(std::ceil(4 * p.length / std::min(p.a.y, p.b.y)));
        for (int k = 0; k < n; ++k)
            for (int g = 0; g < 3; ++g) {
                const double t = (k + 0.5 + 0.5 * gx[g]) / n;
                pts.push_back({p.a.x + t * (p.b.x - p.a.x), p.a.y + t * (p.b.y - p.a.y),
                               0.5 * gw[g] * p.length / n * j.row(i)});
            }
    }
    Eigen::Matrix2d reference = Eigen::Matrix2d::Zero();
    for (const point& a : pts)
        for (const point& b : pts) {
            const double dx = a.x - b.x, ys = a.y + b.y;
            reference += (ys / (pi * (dx * dx + ys * ys))) * (a.q.transpose() * b.q);
        }
    const Eigen::MatrixXd& plane_products = surfaces[2].current_products_per_m;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            EXPECT_NEAR(plane_products(a, b) / reference(a, b), 1, 1e-7) << a << b;
}

// Cohn's exact capacitance of a wide strip (w, t) centred between planes b apart, per unit
// length over epsilon: the parallel plates and four fringes of a semi-infinite thick strip
// (Cohn, "Problems in strip transmission lines", IRE Trans. MTT-3, 1955, 119-126).
double wide_stripline_capacitance(double w, double t, double b) {
    const double x = t / b, g = 1 / (1 - x);
    const double fringe = (2 * g * std::log(g + 1) - (g - 1) * std::log(g * g - 1)) / pi;
    return 4 * w / (b - t) + 4 * fringe;
}

TEST(ConductorLoss, WideStriplineMeetsTheIncrementalInductanceRule) {
    // Wheeler's rule on the exact inductance mu0 / C: R = (Rs / mu0) dL/dn, every wall
    // receded by dn (the strip loses 2 dn of width and thickness, the planes part by 2 dn).
    const double b = 1e-3, f = 10e9, rs = std::sqrt(pi * f * mu0 * rho_cu);
    for (const std::pair<double, double>& strip :
         {std::pair{4e-3, 0.1e-3}, std::pair{3e-3, 0.2e-3}}) {
        // Named copies: a lambda may not capture a structured binding in clang 14.
        const double w = strip.first, t = strip.second;
        auto inductance = [&](double dn) {
            return mu0 / wide_stripline_capacitance(w - 2 * dn, t - 2 * dn, b + 2 * dn);
        };
        const double dn = 1e-9;
        const double exact = rs / mu0 * (inductance(dn) - inductance(-dn)) / (2 * dn);
        cross_section cs;
        cs.layers.push_back({"dielectric", b, {3, 0}});
        cs.bottom_plane = plane{0.1e-3, rho_cu, {}};
        cs.top_plane = plane{0.1e-3, rho_cu, {}};
        conductor k;
        k.name = "strip";
        k.x_left_m = -w / 2;
        k.width_m = w;
        k.y_bottom_m = (b - t) / 2;
        k.thickness_m = t;
        k.rho_ohm_m = rho_cu;
        cs.conductors.push_back(k);
        const double r = field_solution(cs).at(f).r_ohm_per_m(0, 0);
        EXPECT_NEAR(r / exact, 1, 0.005) << "w " << w << ", t " << t;
    }
}

TEST(ConductorLoss, StripOverAPlaneFollowsItsCurrentDistribution) {
    // A 150 x 35 um strip 100 um over a perfect plane, in air: R from t = delta/2 to
    // 4 delta against the filaments with images written above.
    const double w = 150e-6, t = 35e-6, h = 100e-6;
    cross_section cs;
    cs.layers.push_back({"air", h, {1, 0}});
    cs.bottom_plane = plane{0, 0, {}};
    conductor k;
    k.name = "strip";
    k.x_left_m = -w / 2;
    k.width_m = w;
    k.y_bottom_m = h;
    k.thickness_m = t;
    k.rho_ohm_m = rho_cu;
    cs.conductors.push_back(k);
    const field_solution s(cs);
    for (double t_over_delta : {0.5, 1.0, 2.0, 3.0, 4.0}) {
        const double delta = t / t_over_delta;
        const double f = rho_cu / (pi * mu0 * delta * delta);
        const double reference =
            filament_resistance({{-w / 2, w, h, t}}, f, std::min(delta / 8, t / 16), true);
        const double r = s.at(f).r_ohm_per_m(0, 0);
        std::printf("[ cells ] over a plane, t/delta %4.2f: %+.2f %%\n", t_over_delta,
                    100 * (r / reference - 1));
        EXPECT_NEAR(r / reference, 1, 0.03) << "t/delta " << t_over_delta;
    }
}

TEST(ConductorLoss, RoughnessMultipliesTheSurfaceResistance) {
    const double f = 5e9, delta = std::sqrt(rho_cu / (pi * mu0 * f)), rough = 1e-6;
    const surface_impedance smooth = slab_surface_impedance(rho_cu, 35e-6, {}, f);
    const surface_impedance rough_z = slab_surface_impedance(rho_cu, 35e-6, {.rms_m = rough}, f);
    const double kr = 1 + (2 / pi) * std::atan(1.4 * (rough / delta) * (rough / delta));
    EXPECT_NEAR(rough_z.r_ohm / smooth.r_ohm, kr, 1e-12);
    // Thick against the skin depth: Rs, and the internal inductance R / omega.
    EXPECT_NEAR(smooth.r_ohm / (rho_cu / delta), 1, 1e-6);
    EXPECT_NEAR(smooth.l_int_h * 2 * pi * f / smooth.r_ohm, 1, 1e-6);
}

TEST(ConductorLoss, SlabImpedanceIsSmoothThroughItsSeriesAndAsymptote) {
    // The series below x = 0.01 and the asymptote above x = 20 meet the closed form.
    const double depth = 35e-6;
    for (double x : {0.0099, 0.0101, 19.9, 20.1}) {
        const double delta = depth / x, f = rho_cu / (pi * mu0 * delta * delta);
        const surface_impedance z = slab_surface_impedance(rho_cu, depth, {}, f);
        const cplx zz(x, x);
        const cplx exact = rho_cu / depth * zz / std::tanh(zz);
        EXPECT_NEAR(z.r_ohm / exact.real(), 1, 1e-9) << x;
        EXPECT_NEAR(z.l_int_h * 2 * pi * f / exact.imag(), 1, 1e-6) << x;
    }
}

} // namespace
