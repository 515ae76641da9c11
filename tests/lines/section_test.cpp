// Sections as networks. The coupled four-port, assembled from its two modes, is checked
// against an independent solution of the telegrapher's equations of the pair: the chain
// matrix exp(−[[0, Z], [Y, 0]] ℓ) of the 2×2 per-unit-length matrices, by scaling and
// squaring in long double, turned into admittance and scattering matrices here.
#include <cmath>
#include <complex>

#include <gtest/gtest.h>

#include "lines/constants.hpp"
#include "lines/section.hpp"
#include "lines/stripline/coupled_stripline.hpp"

using namespace lines;

namespace {

using cl = std::complex<long double>;
using mat4 = std::array<std::array<cl, 4>, 4>;

mat4 multiply(const mat4& a, const mat4& b) {
    mat4 c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                c[i][j] += a[i][k] * b[k][j];
    return c;
}

mat4 identity() {
    mat4 m{};
    for (int i = 0; i < 4; ++i)
        m[i][i] = 1;
    return m;
}

mat4 expm(mat4 a) {
    long double norm = 0;
    for (const auto& row : a) {
        long double sum = 0;
        for (const cl& x : row)
            sum += std::abs(x);
        norm = std::max(norm, sum);
    }
    int squarings = 0;
    while (norm > 0.25L) {
        norm /= 2;
        ++squarings;
    }
    const long double scale = std::ldexp(1.0L, -squarings);
    for (auto& row : a)
        for (cl& x : row)
            x *= scale;
    mat4 sum = identity(), term = identity();
    for (int n = 1; n < 40; ++n) {
        term = multiply(term, a);
        for (auto& row : term)
            for (cl& x : row)
                x /= static_cast<long double>(n);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                sum[i][j] += term[i][j];
    }
    for (int i = 0; i < squarings; ++i)
        sum = multiply(sum, sum);
    return sum;
}

// The inverse by Gauss-Jordan elimination with partial pivoting (n ≤ 4).
template <int n>
std::array<std::array<cl, n>, n> inverse(std::array<std::array<cl, n>, n> a) {
    std::array<std::array<cl, n>, n> inv{};
    for (int i = 0; i < n; ++i)
        inv[i][i] = 1;
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
        std::swap(a[c], a[p]);
        std::swap(inv[c], inv[p]);
        const cl d = a[c][c];
        for (int j = 0; j < n; ++j) {
            a[c][j] /= d;
            inv[c][j] /= d;
        }
        for (int r = 0; r < n; ++r) {
            if (r == c) continue;
            const cl f = a[r][c];
            for (int j = 0; j < n; ++j) {
                a[r][j] -= f * a[c][j];
                inv[r][j] -= f * inv[c][j];
            }
        }
    }
    return inv;
}

// S of the pair from its matrices: ports 1, 2 near (strips 1, 2), 3, 4 far.
four_port mtl_sparams(const rlgc_matrices& m, double f_hz, double len_m, double zref_ohm) {
    const long double w = 2 * std::acos(-1.0L) * f_hz;
    auto entry = [](const sym_matrix2& x, int i, int j) {
        return i != j ? x.m12 : (i == 0 ? x.m11 : x.m22);
    };
    mat4 a{}; // −[[0, Z], [Y, 0]] ℓ
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const cl z(entry(m.r_ohm_per_m, i, j), w * entry(m.l_h_per_m, i, j));
            const cl y(entry(m.g_s_per_m, i, j), w * entry(m.c_f_per_m, i, j));
            a[i][j + 2] = -z * static_cast<long double>(len_m);
            a[i + 2][j] = -y * static_cast<long double>(len_m);
        }
    const mat4 phi = expm(a);
    using mat2 = std::array<std::array<cl, 2>, 2>;
    mat2 p11, p12, p21, p22;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            p11[i][j] = phi[i][j];
            p12[i][j] = phi[i][j + 2];
            p21[i][j] = phi[i + 2][j];
            p22[i][j] = phi[i + 2][j + 2];
        }
    auto mul = [](const mat2& x, const mat2& y) {
        mat2 r{};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 2; ++k)
                    r[i][j] += x[i][k] * y[k][j];
        return r;
    };
    const mat2 q = inverse<2>(p12);
    const mat2 qp11 = mul(q, p11), p22q = mul(p22, q), p22qp11 = mul(p22q, p11);
    mat4 y{}; // port currents into the network from the port voltages
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            y[i][j] = -qp11[i][j];
            y[i][j + 2] = q[i][j];
            y[i + 2][j] = -p21[i][j] + p22qp11[i][j];
            y[i + 2][j + 2] = -p22q[i][j];
        }
    mat4 minus = identity(), plus = identity();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            minus[i][j] -= static_cast<long double>(zref_ohm) * y[i][j];
            plus[i][j] += static_cast<long double>(zref_ohm) * y[i][j];
        }
    const mat4 s = multiply(minus, inverse<4>(plus));
    four_port out{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i][j] = std::complex<double>(s[i][j]);
    return out;
}

double largest_deviation(const four_port& a, const four_port& b) {
    double d = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            d = std::max(d, std::abs(a[i][j] - b[i][j]));
    return d;
}

// The largest eigenvalue of SᴴS (the square of the largest singular value), by power
// iteration.
double largest_singular_value_squared(const four_port& s) {
    four_port h{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                h[i][j] += std::conj(s[k][i]) * s[k][j];
    std::array<std::complex<double>, 4> v = {1.0, 0.3, -0.7, 0.2};
    double lambda = 0;
    for (int it = 0; it < 500; ++it) {
        std::array<std::complex<double>, 4> w{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                w[i] += h[i][j] * v[j];
        double n = 0;
        for (const auto& x : w)
            n += std::norm(x);
        n = std::sqrt(n);
        lambda = n;
        for (int i = 0; i < 4; ++i)
            v[i] = w[i] / n;
    }
    return lambda;
}

mode_values mode(double z0, double eeff, double alpha_c, double alpha_d) {
    mode_values m;
    m.z0_ohm = m.z0_static_ohm = z0;
    m.eeff = m.eeff_static = eeff;
    m.alpha_c_np_per_m = alpha_c;
    m.alpha_d_np_per_m = alpha_d;
    return m;
}

} // namespace

// With R/L = G/C in each mode (α_c = α_d), the telegrapher's equations have the real mode
// impedances and γ = α_c + α_d + jβ of the mode form exactly, so the two computations agree
// to rounding with losses present; without loss they agree for any pair. Different mode
// velocities (an inhomogeneous pair) are included.
TEST(Section, CoupledFourPortMatchesTheMulticonductorLineEquations) {
    struct pair_case {
        mode_values even, odd;
        double f_hz, len_m, zref_ohm;
    };
    const pair_case cases[] = {
        {mode(62.0, 3.1, 0, 0), mode(41.0, 2.7, 0, 0), 3e9, 0.037, 50},
        {mode(62.0, 3.1, 0.8, 0.8), mode(41.0, 2.7, 1.3, 1.3), 3e9, 0.037, 50},
        {mode(80.0, 4.0, 2.0, 2.0), mode(30.0, 4.0, 5.0, 5.0), 10e9, 0.12, 75},
        {mode(55.0, 1.0, 0, 0), mode(45.0, 1.0, 0, 0), 1e8, 0.5, 50},
    };
    for (const pair_case& c : cases) {
        const four_port s = coupled_section_sparams(mode_at(c.even, c.f_hz), mode_at(c.odd, c.f_hz),
                                                    c.len_m, c.zref_ohm);
        const four_port ref =
            mtl_sparams(coupled_rlgc_from_modes(c.even, c.odd), c.f_hz, c.len_m, c.zref_ohm);
        EXPECT_LT(largest_deviation(s, ref), 1e-12) << c.f_hz << " " << c.len_m;
    }
}

TEST(Section, CoupledStriplineFourPortIsReciprocalSymmetricAndPassive) {
    line_section section;
    section.type = line_type::coupled_stripline;
    section.er = 3.66;
    section.h_m = section.h_above_m = 0.25e-3;
    section.w_m = 0.15e-3;
    section.s_m = 0.2e-3;
    section.t_m = 18e-6;
    section.tand = 0.004;
    section.rho_ohm_m = 1.72e-8;
    for (bool lossless : {false, true}) {
        if (lossless) section.tand = section.rho_ohm_m = 0;
        const double f = 7e9;
        const line_result r = make_coupled_stripline_solver(section, {})->at(f);
        const four_port s =
            coupled_section_sparams(mode_at(r.modes[0], f), mode_at(r.modes[1], f), 0.05, 50);
        // The mode form takes the impedances as real (the low-loss form of the formula
        // sheet); the exact solution's impedance has the imaginary part
        // Z (α_d − α_c)/β: they differ by that order.
        double order = 1e-13;
        for (int m = 0; m < 2; ++m)
            order = std::max(order,
                             std::fabs(r.modes[m].alpha_c_np_per_m - r.modes[m].alpha_d_np_per_m) /
                                 mode_at(r.modes[m], f).beta_rad_per_m);
        const double deviation = largest_deviation(s, mtl_sparams(r.rlgc, f, 0.05, 50));
        EXPECT_LT(deviation, order);
        if (!lossless) {
            EXPECT_GT(deviation, order / 100); // the bound is of the right order
        }
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                EXPECT_EQ(s[i][j], s[j][i]);         // reciprocal
                EXPECT_EQ(s[i][j], s[3 - i][3 - j]); // both ends alike
                EXPECT_EQ(s[i][j], s[i ^ 1][j ^ 1]); // both strips alike
            }
        const double sigma2 = largest_singular_value_squared(s);
        if (lossless) {
            four_port shs{};
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    for (int k = 0; k < 4; ++k)
                        shs[i][j] += std::conj(s[k][i]) * s[k][j];
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    EXPECT_NEAR(std::abs(shs[i][j] - (i == j ? 1.0 : 0.0)), 0, 1e-13);
        } else {
            EXPECT_LT(sigma2, 1 - 1e-3); // every excitation loses power
        }
        const four_port mm = mixed_mode_sparams(s);
        const two_port odd = line_section_sparams(mode_at(r.modes[1], f).zc_ohm,
                                                  mode_at(r.modes[1], f).alpha_np_per_m,
                                                  mode_at(r.modes[1], f).beta_rad_per_m, 0.05, 50);
        const two_port even = line_section_sparams(mode_at(r.modes[0], f).zc_ohm,
                                                   mode_at(r.modes[0], f).alpha_np_per_m,
                                                   mode_at(r.modes[0], f).beta_rad_per_m, 0.05, 50);
        EXPECT_LT(std::abs(mm[0][0] - odd.s11) + std::abs(mm[1][0] - odd.s21), 1e-15);   // Sdd
        EXPECT_LT(std::abs(mm[2][2] - even.s11) + std::abs(mm[3][2] - even.s21), 1e-15); // Scc
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                EXPECT_LT(std::abs(mm[i][j + 2]), 1e-16); // Sdc: a symmetric pair converts
                EXPECT_LT(std::abs(mm[i + 2][j]), 1e-16); // Scd: no mode into the other
            }
    }
}

// From the matrices, each mode with its complex impedance: the exact solution at any loss.
TEST(Section, CoupledFourPortFromMatricesIsTheExactSolutionAtAnyLoss) {
    const mode_values even = mode(62.0, 3.1, 4.0, 0.5), odd = mode(41.0, 2.7, 9.0, 0.4);
    for (double f : {1e6, 1e8, 3e9}) {
        const rlgc_matrices m = coupled_rlgc_from_modes(even, odd);
        EXPECT_LT(
            largest_deviation(coupled_section_sparams(m, f, 0.2, 50), mtl_sparams(m, f, 0.2, 50)),
            1e-12)
            << f;
    }
}

// Past about 710 Np cosh and sinh overflow; the four-port reaches its limit instead.
TEST(Section, LongLossyPairReachesTheMatchedLimit) {
    for (double alpha : {800.0, 2000.0, 1e300}) {
        const four_port c =
            coupled_section_sparams({35.0, alpha, 140.0}, {20.0, alpha, 150.0}, 1.0, 50);
        const double ge = (35.0 - 50) / (35 + 50), go = (20.0 - 50) / (20 + 50);
        EXPECT_NEAR(std::abs(c[0][0] - (ge + go) / 2), 0, 1e-16);
        EXPECT_NEAR(std::abs(c[0][1] - (ge - go) / 2), 0, 1e-16);
        for (int j = 2; j < 4; ++j)
            EXPECT_EQ(c[0][j], std::complex<double>(0, 0));
    }
}
