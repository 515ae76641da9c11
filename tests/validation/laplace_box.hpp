// An independent reference for the field solver inside an enclosure: a finite-volume solve
// of Laplace's equation div(er grad phi) = 0 on a rectangular box with grounded walls, floor
// and lid, written differently from the solver (a volume grid, not boundary elements).
//
// The box is mirror-symmetric about x = 0 and only its right half is solved (the plane
// x = 0 is a natural, zero-flux boundary). Conductors are rectangles held at a potential,
// dielectrics horizontal layers. The grid is a tensor product of 1D node sets whose lines
// pass through every conductor face and layer boundary; each segment between two such
// lines is graded toward both ends as x ~ xi^q (q = 3), which makes the r^(2/3)
// potential at a thick strip's corners smooth in the grid coordinate and so keeps the
// scheme's second order (Babuska and Rheinboldt's graded meshes; any q > 3/2 would do).
// Each cell carries the permittivity of its centre; the five-point scheme is then the
// bilinear finite element with the trapezoidal rule, whose energy is the capacitance:
// C = eps0 sum over cells of er |grad phi|^2 (times 2 for the mirrored half).
//
// Refining every segment 2, 4, 8, ... times gives a sequence C(h); Richardson's
// extrapolation with the order observed on the last three grids is the reference, and its
// uncertainty is the spread of the extrapolations (against the one a grid earlier).
#pragma once

#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace validation {

struct box_conductor {
    double x0, x1, y0, y1; // a rectangle, in metres
    double volts;
};

struct box_layer {
    double y0, y1, er; // the cells whose centres lie in [y0, y1); the rest is vacuum
};

struct boxed_section {
    double x_wall = 0; // the right wall; the left one is its mirror image
    double y_top = 0;  // the lid; the floor is y = 0
    std::vector<box_layer> layers;
    std::vector<box_conductor> conductors;
    // An open line is approached by growing boxes whose lid and walls (and floor, without a
    // ground plane) carry no flux: the conductors then hold all the charge, as they do in
    // the open, and the box's share of the field falls as the square of its size.
    bool walls_grounded = true;
    bool floor_grounded = true;
};

// The node set of [breaks.front(), breaks.back()] with `per_unit` times m_k intervals in
// segment k, graded as xi^3 toward both of its ends. m_k grows with the segment's length
// relative to the shortest segment of both axes (1 + log2 of four times the ratio), so that
// long segments are not starved; it is fixed for the whole sequence, and every refinement
// doubles per_unit.
inline std::vector<double> sorted_breaks(std::vector<double> breaks) {
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end(),
                             [](double a, double b) { return std::fabs(a - b) <= 1e-15; }),
                 breaks.end());
    return breaks;
}

inline double shortest_segment(const std::vector<double>& breaks) {
    double shortest = breaks.back() - breaks.front();
    for (std::size_t k = 1; k < breaks.size(); ++k)
        shortest = std::min(shortest, breaks[k] - breaks[k - 1]);
    return shortest;
}

inline std::vector<double> graded_nodes(const std::vector<double>& breaks, double shortest,
                                        int per_unit) {
    std::vector<double> nodes{breaks.front()};
    for (std::size_t k = 1; k < breaks.size(); ++k) {
        const double a = breaks[k - 1], b = breaks[k], len = b - a;
        const int m = 1 + static_cast<int>(std::floor(std::log2(4 * len / shortest) + 1e-9));
        const int n = m * per_unit;
        for (int i = 1; i <= n; ++i) {
            const double xi = static_cast<double>(i) / n;
            const double g =
                xi <= 0.5 ? 0.5 * std::pow(2 * xi, 3) : 1 - 0.5 * std::pow(2 * (1 - xi), 3);
            nodes.push_back(i == n ? b : a + len * g);
        }
    }
    return nodes;
}

// The capacitance per unit length (F/m) of the whole (mirrored) box between the conductors
// at their potentials and the grounded walls, divided by the square of the largest
// potential: with one conductor at 1 V and the rest (and the box) at 0 V it is that
// conductor's C.
// `vacuum` sets every layer to er = 1.
inline double boxed_capacitance(const boxed_section& s, int per_unit, bool vacuum) {
    constexpr double eps0 = 8.8541878128e-12;
    std::vector<double> xb{0, s.x_wall}, yb{0, s.y_top};
    for (const box_conductor& c : s.conductors) {
        xb.insert(xb.end(), {c.x0, c.x1});
        yb.insert(yb.end(), {c.y0, c.y1});
    }
    for (const box_layer& l : s.layers)
        yb.insert(yb.end(), {std::clamp(l.y0, 0.0, s.y_top), std::clamp(l.y1, 0.0, s.y_top)});
    xb = sorted_breaks(xb);
    yb = sorted_breaks(yb);
    const double shortest = std::min(shortest_segment(xb), shortest_segment(yb));
    const std::vector<double> x = graded_nodes(xb, shortest, per_unit),
                              y = graded_nodes(yb, shortest, per_unit);
    const int nx = static_cast<int>(x.size()), ny = static_cast<int>(y.size());

    // Each node's fixed potential, or its unknown's index.
    std::vector<double> fixed(static_cast<std::size_t>(nx) * ny, 0);
    std::vector<int> index(fixed.size(), -1);
    double vmax = 0;
    int unknowns = 0;
    const double tol = 1e-15;
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const std::size_t p = static_cast<std::size_t>(j) * nx + i;
            bool held =
                (s.walls_grounded && (i == nx - 1 || j == ny - 1)) || (s.floor_grounded && j == 0);
            for (const box_conductor& c : s.conductors) {
                if (x[i] >= c.x0 - tol && x[i] <= c.x1 + tol && y[j] >= c.y0 - tol &&
                    y[j] <= c.y1 + tol) {
                    held = true;
                    fixed[p] = c.volts;
                    vmax = std::max(vmax, std::fabs(c.volts));
                }
            }
            if (!held) index[p] = unknowns++;
        }
    }
    auto er_at = [&](double yc) {
        if (vacuum) return 1.0;
        for (const box_layer& l : s.layers) {
            if (yc >= l.y0 && yc < l.y1) return l.er;
        }
        return 1.0;
    };

    // One edge between nodes p and q with conductance k, from every cell beside it.
    std::vector<Eigen::Triplet<double>> entries;
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(unknowns);
    struct edge {
        std::size_t p, q;
        double k;
    };
    std::vector<edge> edges;
    for (int j = 0; j + 1 < ny; ++j) {
        const double hy = y[j + 1] - y[j], er = er_at(0.5 * (y[j] + y[j + 1]));
        for (int i = 0; i + 1 < nx; ++i) {
            const double hx = x[i + 1] - x[i];
            const std::size_t p00 = static_cast<std::size_t>(j) * nx + i, p10 = p00 + 1,
                              p01 = p00 + nx, p11 = p01 + 1;
            const double kx = 0.5 * er * hy / hx, ky = 0.5 * er * hx / hy;
            edges.push_back({p00, p10, kx});
            edges.push_back({p01, p11, kx});
            edges.push_back({p00, p01, ky});
            edges.push_back({p10, p11, ky});
        }
    }
    for (const edge& e : edges) {
        const int a = index[e.p], b = index[e.q];
        if (a >= 0) entries.emplace_back(a, a, e.k);
        if (b >= 0) entries.emplace_back(b, b, e.k);
        if (a >= 0 && b >= 0) {
            entries.emplace_back(a, b, -e.k);
            entries.emplace_back(b, a, -e.k);
        } else if (a >= 0) {
            rhs(a) += e.k * fixed[e.q];
        } else if (b >= 0) {
            rhs(b) += e.k * fixed[e.p];
        }
    }
    Eigen::SparseMatrix<double> k(unknowns, unknowns);
    k.setFromTriplets(entries.begin(), entries.end());
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt(k);
    if (ldlt.info() != Eigen::Success) throw std::runtime_error("boxed_capacitance: no factor");
    const Eigen::VectorXd u = ldlt.solve(rhs);
    auto phi = [&](std::size_t p) { return index[p] >= 0 ? u(index[p]) : fixed[p]; };
    double energy = 0;
    for (const edge& e : edges) {
        const double d = phi(e.p) - phi(e.q);
        energy += e.k * d * d;
    }
    return 2 * eps0 * energy / (vmax * vmax);
}

// A quantity extrapolated from its values on grids refined by 2 each time.
struct extrapolated {
    double value = 0, uncertainty = 0, order = 0;
};

// Richardson's extrapolation of the last three values with their observed order. Its
// uncertainty is the distance to the extrapolation one grid earlier (with three values only:
// to the extrapolation of order 2), and never less than a tenth of the last step; a sequence
// that does not converge monotonically gets ten last steps.
inline extrapolated richardson(const std::vector<double>& v) {
    const std::size_t n = v.size();
    if (n < 3) throw std::invalid_argument("richardson: needs three grids");
    auto from = [&](std::size_t last) {
        const double d1 = v[last - 1] - v[last - 2], d2 = v[last] - v[last - 1];
        extrapolated e;
        const double ratio = d1 / d2;
        e.order = ratio > 1 ? std::log2(ratio) : 0;
        const double f = ratio > 1 ? 1 / (ratio - 1) : 0;
        e.value = v[last] + d2 * f;
        return e;
    };
    extrapolated e = from(n - 1);
    const double d2 = v[n - 1] - v[n - 2];
    e.uncertainty =
        n >= 4 ? std::fabs(e.value - from(n - 2).value) : std::fabs(e.value - (v[n - 1] + d2 / 3));
    e.uncertainty = std::max(e.uncertainty, 0.1 * std::fabs(d2));
    if (e.order == 0) e.uncertainty = std::max(e.uncertainty, 10 * std::fabs(d2));
    return e;
}

} // namespace validation
