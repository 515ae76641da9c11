#include "lines/coplanar/backed_coplanar_mapping.hpp"

#include <array>
#include <cmath>

#include "lines/constants.hpp"
#include "lines/coplanar/coplanar_moduli.hpp"
#include "numerics/elliptic.hpp"

namespace lines {

namespace {

// The n-point Gauss-Legendre rule on [−1, 1]: the roots of P_n by Newton's method from
// Chebyshev's guess, the weights 2 / ((1 − x²) P_n'(x)²) (Abramowitz and Stegun 1964,
// eq. 25.4.29).
constexpr int gauss_points = 20;
struct gauss_rule {
    std::array<double, gauss_points> x, w;
};

gauss_rule make_gauss_rule() {
    gauss_rule r{};
    const int n = gauss_points;
    for (int i = 0; i < n; ++i) {
        double x = std::cos(pi * (i + 0.75) / (n + 0.5));
        double derivative = 1;
        for (int step = 0; step < 100; ++step) {
            double p_prev = 1, p = x;
            for (int k = 2; k <= n; ++k) {
                const double next = ((2 * k - 1) * x * p - (k - 1) * p_prev) / k;
                p_prev = p;
                p = next;
            }
            derivative = n * (x * p - p_prev) / (x * x - 1);
            const double dx = p / derivative;
            x -= dx;
            if (std::fabs(dx) < 1e-17) break;
        }
        r.x[static_cast<std::size_t>(i)] = x;
        r.w[static_cast<std::size_t>(i)] = 2 / ((1 - x * x) * derivative * derivative);
    }
    return r;
}

const gauss_rule& gauss() {
    static const gauss_rule rule = make_gauss_rule();
    return rule;
}

// ln cosh x for x >= 0.
double ln_cosh(double x) {
    return x + std::log1p(std::exp(-2 * x)) - std::log(2.0);
}

// The five branch points r0..r4 = 0, p(a), p(b), p(c), 1 of the map p = tanh²X, X = πx/2h,
// by their differences d[j][k] = r_j − r_k, each formed without cancellation:
//   r_j − 0 = tanh² X_j,  1 − r_k = sech² X_k,
//   r_j − r_k = sinh(X_j − X_k) (tanh X_j + tanh X_k) / (cosh X_j cosh X_k),
// with X_j − X_k from the gap and ground widths themselves. All are then divided by p(c): the
// ratio R is unchanged by this scaling of the plane (a conformal map), and the products of
// differences stay far from underflow however deep the substrate.
struct branch_points {
    double d[5][5] = {};
};

branch_points points_of(double A, double G, double W) {
    const double X[4] = {0, A, A + G, A + G + W};
    branch_points b;
    auto set = [&b](int j, int k, double v) {
        b.d[j][k] = v;
        b.d[k][j] = -v;
    };
    for (int j = 1; j <= 3; ++j) {
        const double t = std::tanh(X[j]);
        set(j, 0, t * t);
        const double c = std::cosh(X[j]);
        set(4, j, 1 / (c * c));
    }
    set(4, 0, 1);
    const double span[4][4] = {{0, 0, 0, 0}, {0, 0, G, G + W}, {0, 0, 0, W}, {0, 0, 0, 0}};
    for (int k = 1; k <= 2; ++k)
        for (int j = k + 1; j <= 3; ++j)
            set(j, k,
                std::sinh(span[k][j]) * (std::tanh(X[j]) + std::tanh(X[k])) /
                    (std::cosh(X[j]) * std::cosh(X[k])));
    const double scale = b.d[3][0];
    for (auto& row : b.d)
        for (double& v : row)
            v /= scale;
    return b;
}

// One node p = r_anchor + offset: 1/√(Π over the other branch points of |p − r_k|).
double inverse_root_of_others(const branch_points& b, int anchor, double offset) {
    double product = 1;
    for (int k = 0; k < 5; ++k)
        if (k != anchor) product *= std::fabs(b.d[anchor][k] + offset);
    return 1 / std::sqrt(product);
}

// ∫ from r_i to r_{i+1} of weight(anchor, offset) / √|R(p)| dp. Each half is anchored at its
// end, p = r_end ± σ², which takes the end's inverse square root away (dp/√|p − r_end| =
// 2 dσ); σ runs over intervals halving towards the end until they are below the square root
// of the distance to the nearest branch point beyond it, each with the Gauss-Legendre rule.
template <class Weight>
double segment_integral(const branch_points& b, int i, Weight&& weight) {
    const gauss_rule& g = gauss();
    const double half = b.d[i + 1][i] / 2;
    double sum = 0;
    for (int side = 0; side < 2; ++side) {
        const int anchor = side == 0 ? i : i + 1;
        const double sign = side == 0 ? 1 : -1;
        const int beyond = side == 0 ? i - 1 : i + 2;
        const double distance =
            beyond >= 0 && beyond <= 4 ? std::fabs(b.d[anchor][beyond]) : HUGE_VAL;
        const double top = std::sqrt(half);
        double low = top;
        int halvings = 0;
        while (low > std::sqrt(distance) / 2 && halvings < 2000) {
            low /= 2;
            ++halvings;
        }
        auto interval = [&](double s0, double s1) {
            const double mid = (s0 + s1) / 2, radius = (s1 - s0) / 2;
            double part = 0;
            for (int n = 0; n < gauss_points; ++n) {
                const double s = mid + radius * g.x[static_cast<std::size_t>(n)];
                const double offset = sign * s * s;
                part += g.w[static_cast<std::size_t>(n)] * weight(anchor, offset) *
                        inverse_root_of_others(b, anchor, offset);
            }
            return 2 * radius * part;
        };
        sum += interval(0, low);
        for (double s = low; s < top * (1 - 1e-12); s *= 2)
            sum += interval(s, std::fmin(2 * s, top));
    }
    return sum;
}

// Below this, exp(−2x) of a neglected interaction is under the rounding of a double.
constexpr double negligible_exponent = 41.5; // −ln 1e-18
// The half-width (as πa/2h) beyond which the strip's interior is a parallel-plate capacitor.
constexpr double wide_strip_exponent = 50;

} // namespace

double backed_finite_ground_ratio(double a, double g, double wg, double h) {
    auto semi_infinite = [&] {
        return numerics::elliptic_k_ratio(backed_substrate_modulus(a, g, h));
    };
    if (!(wg > 0)) return semi_infinite();
    const double s = pi / (2 * h);
    double A = s * a;
    const double G = s * g, W = s * wg;
    // The magnetic wall (p(c), 1) is cosh²X_b/cosh²X_c of the width 1 − p(b) beside it; the
    // coplanar ground's hold on the strip through the substrate falls as exp(−2G).
    if (2 * (ln_cosh(A + G + W) - ln_cosh(A + G)) > negligible_exponent ||
        2 * G > negligible_exponent)
        return semi_infinite();
    double parallel_plate = 0;
    if (A > wide_strip_exponent) {
        parallel_plate = (A - wide_strip_exponent) / s / h;
        A = wide_strip_exponent;
    }
    const branch_points b = points_of(A, G, W);
    // The zero p0 = p(c) + e0 of dF/dp on the wall (p(c), 1): ∫ (p − p0) / √|R| = 0 there.
    const double i0 = segment_integral(b, 3, [](int, double) { return 1.0; });
    const double i1 =
        segment_integral(b, 3, [&b](int anchor, double offset) { return b.d[anchor][3] + offset; });
    const double e0 = i1 / i0;
    // |p − p0| = p0 − p left of p(c).
    auto to_zero = [&b, e0](int anchor, double offset) { return b.d[3][anchor] + e0 - offset; };
    const double strip = segment_integral(b, 0, to_zero);
    const double slot = segment_integral(b, 1, to_zero);
    return strip / slot + parallel_plate;
}

} // namespace lines
