// The field solver against cross-sections whose capacitance is known exactly, each reference
// computed here independently of the solver.
#include "fields/field_solution.hpp"

#include <gtest/gtest.h>

#include "fields/strip_fixture.hpp"

#include <cmath>
#include <numbers>

namespace {

using namespace fields;

constexpr double pi = std::numbers::pi;
constexpr double eps0 = 8.8541878128e-12; // F/m, CODATA 2018

// Complete elliptic integral of the first kind by the arithmetic-geometric mean
// (Abramowitz and Stegun 17.6): K(k) = pi / (2 AGM(1, sqrt(1 - k^2))).
double ellip_k(double k) {
    double a = 1, b = std::sqrt((1 - k) * (1 + k));
    for (int i = 0; i < 60 && std::fabs(a - b) > 1e-16 * a; ++i) {
        const double m = 0.5 * (a + b);
        b = std::sqrt(a * b);
        a = m;
    }
    return pi / (2 * a);
}
// K(k)/K(k') with k' = sqrt(1 - k^2) given directly, to keep precision for k near 1.
double k_ratio(double k, double kp) {
    return ellip_k(k) / ellip_k(kp);
}

double rel(double a, double b) {
    return std::fabs(a / b - 1);
}

cross_section between_planes(double b, double er) {
    cross_section cs;
    cs.layers = {{"d", b, {er, 0}}};
    cs.bottom_plane = plane{};
    cs.top_plane = plane{};
    return cs;
}

solve_options tight() {
    return {1e-4, 4000};
}

// Cohn, "Characteristic impedance of the shielded-strip transmission line", IRE Trans.
// MTT-2, 1954, 52-57: a strip of zero thickness centred between planes b apart,
// C = 4 eps K(k')/K(k), k = sech(pi w / 2b).
TEST(ExactCases, CohnCentredStripline) {
    for (auto [wb, er] : {std::pair{0.2, 1.0}, {1.0, 4.4}, {3.0, 2.2}}) {
        const double b = 1e-3, w = wb * b;
        cross_section cs = between_planes(b, er);
        cs.conductors = {strip(-w / 2, w, b / 2)};
        const double x = pi * w / (2 * b);
        const double exact = 4 * eps0 * er * k_ratio(std::tanh(x), 1 / std::cosh(x));
        for (const solve_options& o : {solve_options{}, tight()}) {
            const field_solution s(cs, o);
            const double err = rel(s.c_f_per_m()(0, 0), exact);
            EXPECT_LE(err, s.error_estimate()) << "w/b " << wb;
            if (o.accuracy <= 1e-4) {
                EXPECT_LT(err, 5e-4) << "w/b " << wb;
            }
        }
    }
}

// Cohn, "Shielded coupled-strip transmission line", IRE Trans. MTT-3, 1955, 29-38, eqs.
// (1)-(4): even and odd modes of two strips (width w, gap s) centred between planes,
// Z = 30 pi K(k')/K(k) / sqrt(er), that is C = 4 eps K(k)/K(k'), with ke = tanh(pi w/2b) tanh(pi
// (w+s)/2b) and ko = tanh(pi w/2b) coth(pi (w+s)/2b).
TEST(ExactCases, CohnCoupledStripline) {
    for (auto [wb, sb] : {std::pair{0.5, 0.1}, {1.0, 0.5}, {0.3, 1.0}}) {
        const double b = 1e-3, w = wb * b, s = sb * b, er = 3.0;
        cross_section cs = between_planes(b, er);
        cs.conductors = {strip(-s / 2 - w, w, b / 2), strip(s / 2, w, b / 2)};
        const double a1 = pi * w / (2 * b), a2 = pi * (w + s) / (2 * b);
        const double ke = std::tanh(a1) * std::tanh(a2), ko = std::tanh(a1) / std::tanh(a2);
        const double ce = 4 * eps0 * er * k_ratio(ke, std::sqrt((1 - ke) * (1 + ke)));
        const double co = 4 * eps0 * er * k_ratio(ko, std::sqrt((1 - ko) * (1 + ko)));
        for (const solve_options& o : {solve_options{}, tight()}) {
            const field_solution f(cs, o);
            const Eigen::MatrixXd& c = f.c_f_per_m();
            // Per strip: even mode C11 + C12, odd mode C11 - C12.
            const double err = std::max(rel(c(0, 0) + c(0, 1), ce), rel(c(0, 0) - c(0, 1), co));
            EXPECT_LE(err, f.error_estimate()) << "w/b " << wb << " s/b " << sb;
            if (o.accuracy <= 1e-4) {
                EXPECT_LT(err, 5e-4) << "w/b " << wb << " s/b " << sb;
            }
        }
    }
}

// A coplanar waveguide of zero thickness on a substrate filling the half-space below:
// eeff = (er + 1)/2 exactly, and C0 = 4 eps0 K(k)/K(k') with, for grounds ending at c,
// k = (a/b) sqrt((1 - b^2/c^2) / (1 - a^2/c^2)) (Ghione and Naldi, "Analytical formulas
// for coplanar lines in hybrid and monolithic MICs", Electron. Lett. 20, 1984, 179-181);
// semi-infinite grounds are k = a/b (Wen, IEEE Trans. MTT-17, 1969, 1087-1090).
TEST(ExactCases, CoplanarWaveguideOnHalfSpace) {
    const double er = 9.8;
    for (auto [a, b, c] :
         {std::tuple{0.5e-3, 1e-3, 4e-3}, {0.2e-3, 0.3e-3, 3e-3}, {0.5e-3, 0.8e-3, 160e-3}}) {
        cross_section cs;
        cs.below = {er, 0};
        cs.conductors = {strip(-a, 2 * a, 0), strip(-c, c - b, 0, 0, false),
                         strip(b, c - b, 0, 0, false)};
        const double k = (a / b) * std::sqrt((1 - b * b / (c * c)) / (1 - a * a / (c * c)));
        const double c0 = 4 * eps0 * k_ratio(k, std::sqrt((1 - k) * (1 + k)));
        for (const solve_options& o : {solve_options{}, tight()}) {
            const field_solution f(cs, o);
            const double err_c0 = rel(f.c0_f_per_m()(0, 0), c0);
            const double err_c = rel(f.c_f_per_m()(0, 0), c0 * (er + 1) / 2);
            EXPECT_LE(std::max(err_c0, err_c), f.error_estimate()) << "c " << c;
            if (o.accuracy <= 1e-4) {
                EXPECT_LT(err_c0, 5e-4) << "c " << c;
                EXPECT_LT(err_c, 5e-4) << "c " << c;
            }
        }
    }
}

// Parallel plates: a wide strip between two planes with two layers, h1 of e1 below it and
// h2 of e2 above. Widening it by dw adds dw eps0 (e1/h1 + e2/h2), exactly once the edges
// are a few plane spacings apart (their fields decay as exp(-pi x / h)).
TEST(ExactCases, ParallelPlates) {
    const double h1 = 0.2e-3, h2 = 0.3e-3, e1 = 3.5, e2 = 6.0;
    auto c_of = [&](double w) {
        cross_section cs;
        cs.layers = {{"below", h1, {e1, 0}}, {"above", h2, {e2, 0}}};
        cs.bottom_plane = plane{};
        cs.top_plane = plane{};
        cs.conductors = {strip(-w / 2, w, h1)};
        return field_solution(cs, tight()).c_f_per_m()(0, 0);
    };
    const double dw = 4e-3;
    const double exact = dw * eps0 * (e1 / h1 + e2 / h2);
    EXPECT_LT(rel(c_of(8e-3) - c_of(4e-3), exact), 5e-4);
}

// The square coaxial line: a square conductor of side a centred in a square enclosure of
// side 2a. Reference: an independent finite-difference solution of Laplace's equation on
// the quarter cross-section, five-point stencil, at three grid spacings and extrapolated
// (the reentrant corner makes the error O(h^(4/3)) leading, then O(h^2)).
double square_coax_fd(int n) {
    // Quarter domain [0, 1] x [0, 1] (outer half-side 1, inner half-side 0.5), symmetry on
    // x = 0 and y = 0; n cells per unit length. Returns C / eps0.
    const int m = n + 1;
    std::vector<double> v(static_cast<std::size_t>(m * m), 0.0);
    auto idx = [m](int i, int j) { return static_cast<std::size_t>(j * m + i); };
    auto inner = [n](int i, int j) { return 2 * i <= n && 2 * j <= n; };
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i)
            if (inner(i, j)) v[idx(i, j)] = 1;
    const double omega = 2 / (1 + std::sin(pi / n));
    for (int it = 0; it < 200000; ++it) {
        double change = 0;
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                if (inner(i, j)) continue;
                const double l = i > 0 ? v[idx(i - 1, j)] : v[idx(i + 1, j)];
                const double d = j > 0 ? v[idx(i, j - 1)] : v[idx(i, j + 1)];
                const double g = 0.25 * (l + v[idx(i + 1, j)] + d + v[idx(i, j + 1)]);
                const double nv = v[idx(i, j)] + omega * (g - v[idx(i, j)]);
                change = std::max(change, std::fabs(nv - v[idx(i, j)]));
                v[idx(i, j)] = nv;
            }
        }
        if (change < 1e-13) break;
    }
    // Energy: C = eps0 * sum |grad V|^2 over the whole section (four quarters).
    double w = 0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const double a = v[idx(i, j)], b = v[idx(i + 1, j)], c = v[idx(i, j + 1)],
                         d = v[idx(i + 1, j + 1)];
            const double gx = 0.5 * ((b - a) + (d - c)), gy = 0.5 * ((c - a) + (d - b));
            w += gx * gx + gy * gy;
        }
    }
    return 4 * w;
}

TEST(ExactCases, SquareCoaxialLine) {
    const double a = 1e-3;
    cross_section cs;
    cs.layers = {{"air", 2 * a, {1, 0}}};
    cs.bottom_plane = plane{};
    cs.top_plane = plane{};
    cs.walls = side_walls{-a, a};
    cs.conductors = {[&] {
        conductor c = strip(-a / 2, a, a / 2, a);
        return c;
    }()};
    // Richardson on the three finest grids with the observed rate.
    const double c1 = square_coax_fd(64), c2 = square_coax_fd(128), c3 = square_coax_fd(256);
    const double r = (c2 - c1) / (c3 - c2);
    const double reference = c3 + (c3 - c2) / (r - 1);
    const field_solution f(cs, tight());
    const double err = rel(f.c0_f_per_m()(0, 0) / eps0, reference);
    EXPECT_LT(err, 5e-4) << f.c0_f_per_m()(0, 0) / eps0 << " vs " << reference;
    EXPECT_LE(err, std::max(f.error_estimate(), std::fabs(c3 - reference) / reference));
}

} // namespace
