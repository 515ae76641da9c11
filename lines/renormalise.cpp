#include "lines/renormalise.hpp"

#include <cmath>
#include <complex>
#include <utility>

namespace lines {

namespace {

using complex = std::complex<double>;

// x = A⁻¹ B by Gauss-Jordan elimination with partial pivoting (A is 4 × 4 and, here, well
// away from singular).
four_port solve(four_port a, four_port b) {
    for (std::size_t c = 0; c < 4; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < 4; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        const complex inv = 1.0 / a[c][c];
        for (std::size_t j = 0; j < 4; ++j) {
            a[c][j] *= inv;
            b[c][j] *= inv;
        }
        for (std::size_t r = 0; r < 4; ++r) {
            if (r == c) continue;
            const complex m = a[r][c];
            if (m == complex(0, 0)) continue;
            for (std::size_t j = 0; j < 4; ++j) {
                a[r][j] -= m * a[c][j];
                b[r][j] -= m * b[c][j];
            }
        }
    }
    return b;
}

} // namespace

four_port renormalised(const four_port& s, const std::array<double, 4>& from_ohm,
                       const std::array<double, 4>& to_ohm) {
    std::array<double, 4> r{}, k{};
    for (std::size_t i = 0; i < 4; ++i) {
        r[i] = (to_ohm[i] - from_ohm[i]) / (to_ohm[i] + from_ohm[i]);
        k[i] = (from_ohm[i] + to_ohm[i]) / (2 * std::sqrt(from_ohm[i] * to_ohm[i]));
    }
    // S' = K (S − R)(I − R S)⁻¹ K⁻¹; transposed, (S'ᵀ) = K⁻¹ (I − R S)⁻ᵀ (S − R)ᵀ K, which
    // solve() gives from the transposes: X = (I − R S)ᵀ⁻¹ (S − R)ᵀ.
    four_port lhs{}, rhs{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j) {
            // (I − R S)ᵀ[i][j] = (I − R S)[j][i] = δ − r_j s[j][i]
            lhs[i][j] = (i == j ? 1.0 : 0.0) - r[j] * s[j][i];
            // (S − R)ᵀ[i][j] = s[j][i] − δ r_i
            rhs[i][j] = s[j][i] - (i == j ? r[i] : 0.0);
        }
    const four_port x = solve(lhs, rhs); // x = ((S − R)(I − R S)⁻¹)ᵀ
    four_port out{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            out[i][j] = k[i] * x[j][i] / k[j];
    return out;
}

} // namespace lines
