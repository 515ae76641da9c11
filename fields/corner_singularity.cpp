#include "fields/corner_singularity.hpp"

#include "lines/constants.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace fields {

namespace {

// Eight-point Gauss-Legendre rule on [-1, 1].
constexpr std::array<double, 8> gx{-0.96028985649753623168, -0.79666647741362673959,
                                   -0.52553240991632898582, -0.18343464249564980494,
                                   0.18343464249564980494,  0.52553240991632898582,
                                   0.79666647741362673959,  0.96028985649753623168};
constexpr std::array<double, 8> gw{
    0.10122853629037625915, 0.22238103445337447054, 0.31370664587788728734, 0.36268378337836198297,
    0.36268378337836198297, 0.31370664587788728734, 0.22238103445337447054, 0.10122853629037625915};

// Integral over [s0, s1] (within [0, len]) of s^p (len - s)^q, with the substitution
// v = s^(p+1) that takes the power at s = 0 out of the integrand (p > -1).
double power_integral(double s0, double s1, double len, double p, double q) {
    const double e = p + 1, v0 = std::pow(s0, e), v1 = std::pow(s1, e);
    double sum = 0;
    for (int g = 0; g < 8; ++g) {
        const double v = 0.5 * (v0 + v1) + 0.5 * (v1 - v0) * gx[g];
        const double s = std::pow(v, 1 / e);
        sum += gw[g] * std::pow(std::max(0.0, len - s), q);
    }
    return 0.5 * (v1 - v0) * sum / e;
}

// Ratio of h int w^2 to (int w)^2 on [s0, s1] of a face of length len, w = s^a0 (len-s)^a1,
// taken from the nearer end so that its power is held exactly.
double square_factor(double s0, double s1, double len, double a0, double a1) {
    if (s0 + s1 > len) {
        const double t0 = len - s1, t1 = len - s0;
        s0 = t0;
        s1 = t1;
        std::swap(a0, a1);
    }
    const double m1 = power_integral(s0, s1, len, a0, a1);
    const double m2 = power_integral(s0, s1, len, 2 * a0, 2 * a1);
    return (s1 - s0) * m2 / (m1 * m1);
}

struct corner_point {
    xy at;
    double interior = 0; // the metal's angle at the corner
};

double distance(xy a, xy b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

std::vector<double> square_factors(const cross_section& cs, const discretisation& m) {
    std::vector<double> out(m.conductor_panel_count, 1.0);
    for (int c = 0; c < static_cast<int>(cs.conductors.size()); ++c) {
        const conductor& cd = cs.conductors[c];
        if (cd.thickness_m <= 0) continue;
        // The trapezoid's corners counter-clockwise from the bottom left; face k runs from
        // corner k to corner k + 1.
        const double xc = cd.x_left_m + 0.5 * cd.width_m, tw = cd.top_width();
        const double y0 = cd.y_bottom_m, y1 = y0 + cd.thickness_m;
        const double base = std::atan2(cd.thickness_m, 0.5 * (cd.width_m - tw));
        const std::array<corner_point, 4> k{{{{cd.x_left_m, y0}, base},
                                             {{cd.x_left_m + cd.width_m, y0}, base},
                                             {{xc + 0.5 * tw, y1}, lines::pi - base},
                                             {{xc - 0.5 * tw, y1}, lines::pi - base}}};
        // Each panel's face.
        std::vector<int> face(m.conductor_panel_count, -1);
        for (int i = 0; i < m.conductor_panel_count; ++i) {
            const panel& p = m.panels[i];
            if (p.conductor != c) continue;
            double best = 1e300;
            for (int f = 0; f < 4; ++f) {
                const xy a = k[f].at, b = k[(f + 1) % 4].at;
                // Distance of the panel's midpoint from the face.
                const double len = distance(a, b);
                const double tx = (b.x - a.x) / len, ty = (b.y - a.y) / len;
                const double u = std::clamp((p.mid.x - a.x) * tx + (p.mid.y - a.y) * ty, 0.0, len);
                const double d = std::hypot(p.mid.x - a.x - u * tx, p.mid.y - a.y - u * ty);
                if (d < best) {
                    best = d;
                    face[i] = f;
                }
            }
        }
        // The exponent at each corner, whose field side spans 2 pi less the metal's angle.
        std::array<double, 4> a{};
        for (int f = 0; f < 4; ++f)
            a[f] = lines::pi / (2 * lines::pi - k[f].interior) - 1;
        for (int i = 0; i < m.conductor_panel_count; ++i) {
            const panel& p = m.panels[i];
            if (p.conductor != c) continue;
            const int f = face[i];
            const xy s = k[f].at, e = k[(f + 1) % 4].at;
            const double len = distance(s, e);
            const double tx = (e.x - s.x) / len, ty = (e.y - s.y) / len;
            double s0 = std::clamp((p.a.x - s.x) * tx + (p.a.y - s.y) * ty, 0.0, len);
            double s1 = std::clamp((p.b.x - s.x) * tx + (p.b.y - s.y) * ty, 0.0, len);
            if (s0 > s1) std::swap(s0, s1);
            // Only the panel at a corner holds the singularity; on the others the density is
            // smooth on the panel's scale, and the power law holds only near the corner. A
            // panel ends at the corner to within rounding (its end projected on the face may
            // fall just short of it, and its mirror image's just past it).
            const double at_corner = 1e-9 * len;
            if (s0 <= at_corner) s0 = 0;
            if (s1 >= len - at_corner) s1 = len;
            if (s1 > s0 && (s0 <= 0 || s1 >= len))
                out[i] = square_factor(s0, s1, len, a[f], a[(f + 1) % 4]);
        }
    }
    return out;
}

} // namespace fields
