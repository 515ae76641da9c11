#include "fields/green.hpp"

#include "lines/constants.hpp"

#include <cmath>

namespace fields {

// Antiderivative of ln sqrt(t^2 + v^2) in t.
double log_antiderivative(double t, double v) {
    const double r2 = t * t + v * v;
    double f = -t;
    if (r2 > 0) f += 0.5 * t * std::log(r2);
    if (v != 0) f += v * std::atan(t / v);
    return f;
}

namespace {

constexpr double inv_2pi = 1 / (2 * lines::pi);
constexpr double gauss2 = 0.57735026918962576451; // 1/sqrt(3)

// The free-space potential of a unit density on the segment a-b (length len) at p.
double segment_potential(xy a, xy b, double len, xy p, bool self) {
    const xy m{0.5 * (a.x + b.x), 0.5 * (a.y + b.y)};
    const double dx = p.x - m.x, dy = p.y - m.y;
    const double d2 = dx * dx + dy * dy;
    if (!self && d2 > 16 * len * len) {
        // Two-point Gauss: the kernel is smooth on the panel.
        const double hx = 0.5 * gauss2 * (b.x - a.x), hy = 0.5 * gauss2 * (b.y - a.y);
        const double r1 = (dx - hx) * (dx - hx) + (dy - hy) * (dy - hy);
        const double r2 = (dx + hx) * (dx + hx) + (dy + hy) * (dy + hy);
        return -inv_2pi * 0.25 * len * (std::log(r1) + std::log(r2));
    }
    const double tx = (b.x - a.x) / len, ty = (b.y - a.y) / len;
    const double u0 = (p.x - a.x) * tx + (p.y - a.y) * ty;
    const double v0 = self ? 0 : (p.x - a.x) * ty - (p.y - a.y) * tx;
    return -inv_2pi * (log_antiderivative(len - u0, v0) - log_antiderivative(-u0, v0));
}

// The free-space field of a unit density on a segment seen from far (beyond four lengths):
// two-point Gauss, the points at the middle -+ (hx, hy), p at (dx, dy) from the middle.
inline xy far_segment_field(double dx, double dy, double hx, double hy, double len) {
    const double x1 = dx - hx, y1 = dy - hy, x2 = dx + hx, y2 = dy + hy;
    const double r1 = x1 * x1 + y1 * y1, r2 = x2 * x2 + y2 * y2;
    const double w = inv_2pi * 0.5 * len;
    return {w * (x1 / r1 + x2 / r2), w * (y1 / r1 + y2 / r2)};
}

// The free-space field of a unit density on the segment a-b at p (principal value on it).
xy segment_field(xy a, xy b, double len, xy p, bool self) {
    const xy m{0.5 * (a.x + b.x), 0.5 * (a.y + b.y)};
    const double dx = p.x - m.x, dy = p.y - m.y;
    const double d2 = dx * dx + dy * dy;
    if (!self && d2 > 16 * len * len) {
        const double hx = 0.5 * gauss2 * (b.x - a.x), hy = 0.5 * gauss2 * (b.y - a.y);
        return far_segment_field(dx, dy, hx, hy, len);
    }
    const double tx = (b.x - a.x) / len, ty = (b.y - a.y) / len;
    const double nx = ty, ny = -tx;
    const double u0 = (p.x - a.x) * tx + (p.y - a.y) * ty;
    const double v0 = self ? 0 : (p.x - a.x) * nx + (p.y - a.y) * ny;
    const double ra = u0 * u0 + v0 * v0, rb = (u0 - len) * (u0 - len) + v0 * v0;
    const double et = 0.5 * inv_2pi * std::log(ra / rb);
    const double en = self ? 0 : inv_2pi * std::atan2(v0 * len, v0 * v0 - u0 * (len - u0));
    return {et * tx + en * nx, et * ty + en * ny};
}

xy mirrored(xy p, double y_plane) {
    return {p.x, 2 * y_plane - p.y};
}

// The strip's Green's function and its gradient in the observation point.
double strip_green(xy p, xy s, double b) {
    const double k = lines::pi / (2 * b);
    const double sh = std::sinh(k * (p.x - s.x));
    const double sh2 = sh * sh;
    const double sp = std::sin(k * (p.y + s.y)), sm = std::sin(k * (p.y - s.y));
    // ln(N/D) with N - D = sp^2 - sm^2, kept accurate where both are large.
    return std::log1p((sp * sp - sm * sm) / (sh2 + sm * sm)) / (4 * lines::pi);
}

xy strip_green_gradient(xy p, xy s, double b) {
    const double k = lines::pi / (2 * b);
    const double u = k * (p.x - s.x);
    const double sh = std::sinh(u);
    const double sh2 = sh * sh;
    const double sp = std::sin(k * (p.y + s.y)), sm = std::sin(k * (p.y - s.y));
    const double n = sh2 + sp * sp, d = sh2 + sm * sm;
    const double c = k / (4 * lines::pi);
    const double s2u = std::sinh(2 * u);
    return {c * s2u * (1 / n - 1 / d),
            c * (std::sin(2 * k * (p.y + s.y)) / n - std::sin(2 * k * (p.y - s.y)) / d)};
}

double free_green(xy p, xy s) {
    return -inv_2pi * 0.5 * std::log((p.x - s.x) * (p.x - s.x) + (p.y - s.y) * (p.y - s.y));
}

xy free_green_gradient(xy p, xy s) {
    const double dx = p.x - s.x, dy = p.y - s.y, r2 = dx * dx + dy * dy;
    return {-inv_2pi * dx / r2, -inv_2pi * dy / r2};
}

// Four-point Gauss-Legendre on the panel (no node at the middle, where a panel's own
// collocation point lies).
constexpr double g4x[4] = {-0.86113631159405257522, -0.33998104358485626480, 0.33998104358485626480,
                           0.86113631159405257522};
constexpr double g4w[4] = {0.34785484513745385737, 0.65214515486254614263, 0.65214515486254614263,
                           0.34785484513745385737};

xy along(const panel& src, double xi) {
    return {src.mid.x + 0.5 * xi * (src.b.x - src.a.x), src.mid.y + 0.5 * xi * (src.b.y - src.a.y)};
}

double dist2(xy a, xy b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// Between two planes (the upper at height b): whether p lies within four panel lengths of
// the panel or of its image in either plane, where the strip Green's function needs the
// singular free-space terms taken out exactly.
bool near_panel_or_images(const panel& src, xy p, double b, bool self) {
    const double lim = 16 * src.length * src.length;
    return self || dist2(p, src.mid) < lim || dist2(p, mirrored(src.mid, 0)) < lim ||
           dist2(p, mirrored(src.mid, b)) < lim;
}

// Between two planes: whether p lies beyond eight panel lengths of the panel and of its
// images in both planes (the further images lie beyond the plane spacing, which is at least
// four panel lengths). There two Gauss points integrate the strip Green's function to
// 1e-6 of the entry (the error falls as rho^-4, rho > 31.9 at eight lengths); between
// four and eight lengths four points do (to 2.5e-10).
bool far_from_panel_and_images(const panel& src, xy p, double b) {
    const double lim = 64 * src.length * src.length;
    return dist2(p, src.mid) > lim && dist2(p, mirrored(src.mid, 0)) > lim &&
           dist2(p, mirrored(src.mid, b)) > lim;
}

} // namespace

double panel_potential(const panel& src, xy p, const plane_setup& pl, bool self) {
    const double len = src.length;
    if (pl.below && pl.above) {
        const double b = pl.top_m;
        if (!near_panel_or_images(src, p, b, self)) {
            // The whole strip Green's function by Gauss quadrature; nothing is close.
            if (std::fabs(p.x - src.mid.x) > 12 * b + len) return 0;
            if (far_from_panel_and_images(src, p, b))
                return 0.5 * len *
                       (strip_green(p, along(src, -gauss2), b) +
                        strip_green(p, along(src, gauss2), b));
            double s = 0;
            for (int i = 0; i < 4; ++i)
                s += g4w[i] * strip_green(p, along(src, g4x[i]), b);
            return 0.5 * len * s;
        }
        double v = segment_potential(src.a, src.b, len, p, self);
        v -= segment_potential(mirrored(src.a, 0), mirrored(src.b, 0), len, p, false);
        v -= segment_potential(mirrored(src.a, b), mirrored(src.b, b), len, p, false);
        double s = 0;
        for (int i = 0; i < 4; ++i) {
            const xy q = along(src, g4x[i]);
            s += g4w[i] * (strip_green(p, q, b) - free_green(p, q) + free_green(p, mirrored(q, 0)) +
                           free_green(p, mirrored(q, b)));
        }
        return v + 0.5 * len * s;
    }
    double v = segment_potential(src.a, src.b, len, p, self);
    if (pl.below) v -= segment_potential(mirrored(src.a, 0), mirrored(src.b, 0), len, p, false);
    if (pl.above)
        v -= segment_potential(mirrored(src.a, pl.top_m), mirrored(src.b, pl.top_m), len, p, false);
    return v;
}

xy panel_field(const panel& src, xy p, const plane_setup& pl, bool self) {
    const double len = src.length;
    const bool between_planes = pl.below && pl.above;
    if (between_planes && !near_panel_or_images(src, p, pl.top_m, self)) {
        // The whole strip Green's function by Gauss quadrature; nothing is close.
        const double b = pl.top_m;
        if (std::fabs(p.x - src.mid.x) > 12 * b + len) return {0, 0};
        if (far_from_panel_and_images(src, p, b)) {
            const xy g1 = strip_green_gradient(p, along(src, -gauss2), b);
            const xy g2 = strip_green_gradient(p, along(src, gauss2), b);
            return {-0.5 * len * (g1.x + g2.x), -0.5 * len * (g1.y + g2.y)};
        }
        xy s{0, 0};
        for (int i = 0; i < 4; ++i) {
            const xy g = strip_green_gradient(p, along(src, g4x[i]), b);
            s.x -= g4w[i] * g.x;
            s.y -= g4w[i] * g.y;
        }
        return {0.5 * len * s.x, 0.5 * len * s.y};
    }
    xy e = segment_field(src.a, src.b, len, p, self);
    auto sub = [&](xy f) {
        e.x -= f.x;
        e.y -= f.y;
    };
    if (between_planes) {
        const double b = pl.top_m;
        sub(segment_field(mirrored(src.a, 0), mirrored(src.b, 0), len, p, false));
        sub(segment_field(mirrored(src.a, b), mirrored(src.b, b), len, p, false));
        xy s{0, 0};
        for (int i = 0; i < 4; ++i) {
            const xy q = along(src, g4x[i]);
            const xy g = strip_green_gradient(p, q, b);
            const xy g0 = free_green_gradient(p, q);
            const xy g1 = free_green_gradient(p, mirrored(q, 0));
            const xy g2 = free_green_gradient(p, mirrored(q, b));
            // E = -grad G; the remainder's gradient is smooth on the panel.
            s.x -= g4w[i] * (g.x - g0.x + g1.x + g2.x);
            s.y -= g4w[i] * (g.y - g0.y + g1.y + g2.y);
        }
        return {e.x + 0.5 * len * s.x, e.y + 0.5 * len * s.y};
    }
    if (pl.below) sub(segment_field(mirrored(src.a, 0), mirrored(src.b, 0), len, p, false));
    if (pl.above)
        sub(segment_field(mirrored(src.a, pl.top_m), mirrored(src.b, pl.top_m), len, p, false));
    return e;
}

panel_table::panel_table(const std::vector<panel>& panels, const plane_setup& planes)
    : panels_(panels), planes_(planes) {
    // Each entry as segment_field computes it from the panel's ends (and mirrored() those
    // of its images), so that the rows match panel_field bit for bit.
    for (const panel& p : panels) {
        mx_.push_back(0.5 * (p.a.x + p.b.x));
        my_.push_back(0.5 * (p.a.y + p.b.y));
        hx_.push_back(0.5 * gauss2 * (p.b.x - p.a.x));
        hy_.push_back(0.5 * gauss2 * (p.b.y - p.a.y));
        len_.push_back(p.length);
        far2_.push_back(16 * p.length * p.length);
        const xy a0 = mirrored(p.a, 0), b0 = mirrored(p.b, 0);
        my_below_.push_back(0.5 * (a0.y + b0.y));
        hy_below_.push_back(0.5 * gauss2 * (b0.y - a0.y));
        const xy a1 = mirrored(p.a, planes.top_m), b1 = mirrored(p.b, planes.top_m);
        my_above_.push_back(0.5 * (a1.y + b1.y));
        hy_above_.push_back(0.5 * gauss2 * (b1.y - a1.y));
    }
}

void panel_table::normal_field_row(xy p, xy n, int self, double* out) const {
    const int count = static_cast<int>(panels_.size());
    const bool below = planes_.below, above = planes_.above;
    if (below && above) {
        for (int j = 0; j < count; ++j) {
            const xy e = panel_field(panels_[j], p, planes_, j == self);
            out[j] = e.x * n.x + e.y * n.y;
        }
        return;
    }
    for (int j = 0; j < count; ++j) {
        const double dx = p.x - mx_[j], dy = p.y - my_[j];
        const double dy_image = below ? p.y - my_below_[j] : above ? p.y - my_above_[j] : 0;
        const bool far = j != self && dx * dx + dy * dy > far2_[j] &&
                         (!(below || above) || dx * dx + dy_image * dy_image > far2_[j]);
        xy e;
        if (far) {
            e = far_segment_field(dx, dy, hx_[j], hy_[j], len_[j]);
            if (below || above) {
                const xy f = far_segment_field(dx, dy_image, hx_[j],
                                               below ? hy_below_[j] : hy_above_[j], len_[j]);
                e.x -= f.x;
                e.y -= f.y;
            }
        } else {
            e = panel_field(panels_[j], p, planes_, j == self);
        }
        out[j] = e.x * n.x + e.y * n.y;
    }
}

} // namespace fields
