#include "fields/conductor_loss.hpp"

#include "fields/corner_singularity.hpp"

#include "lines/constants.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace fields {

namespace {

double conductor_area(const conductor& c) {
    return 0.5 * (c.width_m + c.top_width()) * c.thickness_m;
}

// The charge a plane carries at x under a unit line charge at x0, a distance d from it: for
// two planes b apart (a = pi d / b, its sine and cosine given, and cosh(pi (x - x0) / b))
// and for one plane.
double two_plane_density(double b, double sin_a, double cos_a, double cosh_x) {
    return -sin_a / (2 * b * (cosh_x - cos_a));
}

double one_plane_density(double d, double x, double x0) {
    return -d / (lines::pi * ((x - x0) * (x - x0) + d * d));
}

// The same integrated over x0 from lo to hi, exactly: for two planes, with u = pi (x0 - x)
// / b, the integral of du / (cosh u - cos a) is (2 / sin a) atan(tanh(u / 2) / tan(a / 2))
// (Gradshteyn and Ryzhik, Table of Integrals, 7th ed., 2007, 2.451.4, with u imaginary
// there); for one plane an arctangent.
double two_plane_charge(double b, double tan_half_a, double x, double lo, double hi) {
    auto f = [&](double x0) {
        return std::atan(std::tanh(0.5 * lines::pi * (x0 - x) / b) / tan_half_a);
    };
    return -(f(hi) - f(lo)) / lines::pi;
}

double one_plane_charge(double d, double x, double lo, double hi) {
    return -(std::atan((hi - x) / d) - std::atan((lo - x) / d)) / lines::pi;
}

// Gauss-Legendre rules on [-1, 1]: the two-point one's nodes are -+gauss2.
constexpr double gauss2 = 0.57735026918962576451;
constexpr std::array<double, 4> gauss_x{-0.86113631159405257522, -0.33998104358485626480,
                                        0.33998104358485626480, 0.86113631159405257522};
constexpr std::array<double, 4> gauss_w{0.34785484513745385737, 0.65214515486254614263,
                                        0.65214515486254614263, 0.34785484513745385737};

// A point charge of a panel's quadrature: where it is, its weight (a fraction of the
// panel's length), its distance from the plane, and for two planes the sine and cosine of
// pi d / b.
struct source_point {
    double x0, weight, d, sin_a, cos_a;
    double grow, decay; // exp(+-pi (x0 - c) / b) about the section's centre c
};

// The return current's products on a plane: the induced density of every conductor panel,
// integrated over the panel (two Gauss points where the panel is far from the point on the
// plane; near it exactly where the panel is parallel to the plane, else four Gauss points
// on each piece no longer than half its distance from the plane), then over x with
// four-point Gauss on intervals half the distance to the nearest panel long, out to where
// the density has decayed. The intervals are laid out from the section's centre by
// offsets, the same to either side, so that a mirror-symmetric section gets a
// mirror-symmetric rule: its mirrored conductors' products agree to rounding.
Eigen::MatrixXd plane_products(const level_solution& s, const Eigen::MatrixXd& j, bool bottom) {
    const discretisation& m = s.mesh;
    const plane_setup& pl = m.planes;
    const bool two = pl.below && pl.above;
    const double b = pl.top_m;
    auto height = [&](double y) { return std::max(1e-30, bottom ? y : pl.top_m - y); };
    const double c = m.centre_x_m;
    auto at = [&](double x0, double y0, double weight) {
        source_point p{x0, weight, bottom ? y0 : pl.top_m - y0, 0, 0, 0, 0};
        if (two) {
            const double a = lines::pi * p.d / b;
            p.sin_a = std::sin(a);
            p.cos_a = std::cos(a);
            p.grow = std::exp(lines::pi * (x0 - c) / b);
            p.decay = std::exp(-lines::pi * (x0 - c) / b);
        }
        return p;
    };
    struct source {
        xy a, b, mid;
        double length;
        bool parallel;        // to the plane: integrated exactly when near
        double d, tan_half_a; // then its distance from the plane, and tan(pi d / 2b)
        std::vector<source_point> far, near;
        Eigen::RowVectorXd q;
    };
    std::vector<source> src;
    double left = 0, right = 0, hmax = 0;
    for (int i = 0; i < m.conductor_panel_count; ++i) {
        const panel& p = m.panels[i];
        const double d = std::min(height(p.a.y), height(p.b.y));
        const int n = std::clamp(static_cast<int>(std::ceil(2 * p.length / d)), 1, 64);
        source q{p.a, p.b, p.mid, p.length, p.a.y == p.b.y, height(p.a.y), 0, {}, {}, j.row(i)};
        if (two) q.tan_half_a = std::tan(0.5 * lines::pi * q.d / b);
        const double tx = p.b.x - p.a.x, ty = p.b.y - p.a.y;
        for (double g : {-gauss2, gauss2})
            q.far.push_back(at(p.mid.x + 0.5 * g * tx, p.mid.y + 0.5 * g * ty, 0.5));
        if (!q.parallel) {
            for (int k = 0; k < n; ++k) {
                for (int g = 0; g < 4; ++g) {
                    const double t = (k + 0.5 + 0.5 * gauss_x[g]) / n;
                    q.near.push_back(at(p.a.x + t * tx, p.a.y + t * ty, 0.5 * gauss_w[g] / n));
                }
            }
        }
        src.push_back(std::move(q));
        left = std::max(left, c - std::min(p.a.x, p.b.x));
        right = std::max(right, std::max(p.a.x, p.b.x) - c);
        hmax = std::max(hmax, std::max(height(p.a.y), height(p.b.y)));
    }
    const double reach = two ? 12 * pl.top_m : 400 * hmax;
    const double extent = std::max(left, right) + reach;
    // Distance from the point x on the plane to the nearest panel.
    auto distance = [&](double x) {
        double d = std::numeric_limits<double>::infinity();
        for (const source& q : src) {
            const double ax = x - q.a.x, ay = height(q.a.y), bx = q.b.x - q.a.x,
                         by = height(q.b.y) - height(q.a.y);
            const double t = std::clamp((ax * bx - ay * by) / (q.length * q.length), 0.0, 1.0);
            d = std::min(d, std::hypot(ax - t * bx, ay + t * by));
        }
        return d;
    };
    // Between two planes cosh(pi (x - x0) / b) separates into the exponentials of x and x0
    // about the centre, each taken once, where they stay far from overflow (the extent is
    // 12 b beyond the conductors; a section some hundred b wide takes cosh itself).
    const bool separable = two && lines::pi * extent / b < 300;
    double grow_x = 0, decay_x = 0;
    auto density = [&](const source_point& p, double x) {
        if (!two) return one_plane_density(p.d, x, p.x0);
        const double ch = separable ? 0.5 * (grow_x * p.decay + decay_x * p.grow)
                                    : std::cosh(lines::pi * (x - p.x0) / b);
        return two_plane_density(b, p.sin_a, p.cos_a, ch);
    };
    const int ns = static_cast<int>(s.signals.size());
    Eigen::RowVectorXd jx(ns);
    auto density_at = [&](double x) {
        jx.setZero();
        if (separable) {
            grow_x = std::exp(lines::pi * (x - c) / b);
            decay_x = std::exp(-lines::pi * (x - c) / b);
        }
        for (const source& q : src) {
            const double dx = x - q.mid.x, hm = height(q.mid.y);
            double charge = 0;
            if (dx * dx + hm * hm > 16 * q.length * q.length) {
                double sum = 0;
                for (const source_point& p : q.far)
                    sum += p.weight * density(p, x);
                charge = sum * q.length;
            } else if (q.parallel) {
                const double lo = std::min(q.a.x, q.b.x), hi = std::max(q.a.x, q.b.x);
                charge = two ? two_plane_charge(b, q.tan_half_a, x, lo, hi)
                             : one_plane_charge(q.d, x, lo, hi);
            } else {
                double sum = 0;
                for (const source_point& p : q.near)
                    sum += p.weight * density(p, x);
                charge = sum * q.length;
            }
            jx += charge * q.q;
        }
    };
    const double floor = 1e-9 * extent;
    Eigen::MatrixXd prod = Eigen::MatrixXd::Zero(ns, ns);
    for (double u = 0; u < extent;) {
        const double h = std::max(floor, 0.5 * std::min(distance(c + u), distance(c - u)));
        for (double side : {1.0, -1.0}) {
            for (int g = 0; g < 4; ++g) {
                density_at(c + side * (u + 0.5 * h * (1 + gauss_x[g])));
                prod += (0.5 * h * gauss_w[g]) * (jx.transpose() * jx);
            }
        }
        u += h;
    }
    return prod;
}

// Unit-current excitations: the vacuum charges combined to one unit on each signal.
Eigen::MatrixXd unit_currents(const level_solution& s) {
    const discretisation& m = s.mesh;
    const int ns = static_cast<int>(s.signals.size());
    Eigen::MatrixXd q0 = Eigen::MatrixXd::Zero(ns, ns);
    for (int i = 0; i < m.conductor_panel_count; ++i) {
        for (int k = 0; k < ns; ++k) {
            if (m.panels[i].conductor == s.signals[k])
                q0.row(k) += m.panels[i].length * s.sigma0.row(i);
        }
    }
    return s.sigma0 * q0.inverse();
}

} // namespace

Eigen::MatrixXd current_square_shape(const cross_section& cs, const level_solution& s) {
    const discretisation& m = s.mesh;
    const Eigen::MatrixXd j = unit_currents(s);
    const std::vector<double> square = square_factors(cs, m);
    const int ns = static_cast<int>(s.signals.size());
    Eigen::MatrixXd out = Eigen::MatrixXd::Zero(ns, ns);
    // The enclosure's walls (panels of conductors past the list) are perfect conductors.
    const int conductors = static_cast<int>(cs.conductors.size());
    for (int i = 0; i < m.conductor_panel_count; ++i) {
        const panel& p = m.panels[i];
        if (p.conductor < conductors && cs.conductors[p.conductor].thickness_m > 0)
            out += p.length * square[i] * j.row(i).transpose() * j.row(i);
    }
    if (m.planes.below) out += plane_products(s, j, true);
    if (m.planes.above) out += plane_products(s, j, false);
    return out;
}

std::vector<loss_surface> loss_surfaces(const cross_section& cs, const level_solution& s) {
    const discretisation& m = s.mesh;
    const int ns = static_cast<int>(s.signals.size());
    const Eigen::MatrixXd j = unit_currents(s);
    const std::vector<double> square = square_factors(cs, m);

    std::vector<loss_surface> out;
    for (int c = 0; c < static_cast<int>(cs.conductors.size()); ++c) {
        const conductor& cd = cs.conductors[c];
        // A strip of zero thickness is taken as a perfect conductor, like a zero resistivity.
        if (cd.rho_ohm_m <= 0 || cd.thickness_m <= 0) continue;
        loss_surface ls;
        ls.current_products_per_m = Eigen::MatrixXd::Zero(ns, ns);
        double net = 0, own = 0;
        const Eigen::VectorXd ones = Eigen::VectorXd::Ones(ns);
        for (int i = 0; i < m.conductor_panel_count; ++i) {
            const panel& p = m.panels[i];
            if (p.conductor != c) continue;
            ls.current_products_per_m += p.length * square[i] * j.row(i).transpose() * j.row(i);
            const double e = j.row(i).dot(ones);
            net += p.length * e;
            own += p.length * square[i] * e * e;
        }
        int k = 0;
        while (k < ns && s.signals[k] != c)
            ++k;
        const double area = conductor_area(cd);
        if (k < ns) {
            ls.slab_depth_m = area * ls.current_products_per_m(k, k);
        } else if (net * net > 1e-9 * own * (cd.width_m + cd.thickness_m)) {
            // A ground: its share of the return current of all signals together.
            ls.slab_depth_m = area * own / (net * net);
        } else {
            ls.slab_depth_m = cd.thickness_m;
        }
        ls.rho_ohm_m = cd.rho_ohm_m;
        ls.roughness = cd.roughness;
        out.push_back(ls);
    }
    for (bool bottom : {true, false}) {
        const std::optional<plane>& p = bottom ? cs.bottom_plane : cs.top_plane;
        if (!p || p->rho_ohm_m <= 0 || p->thickness_m <= 0) continue;
        loss_surface ls;
        ls.current_products_per_m = plane_products(s, j, bottom);
        ls.slab_depth_m = p->thickness_m;
        ls.plane = true;
        ls.rho_ohm_m = p->rho_ohm_m;
        ls.roughness = p->roughness;
        out.push_back(ls);
    }
    return out;
}

double loss_matrix_change(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b) {
    double e = 0;
    for (int i = 0; i < a.rows(); ++i) {
        for (int j = 0; j < a.cols(); ++j) {
            const double scale = std::sqrt(std::fabs(a(i, i) * a(j, j)));
            if (scale > 0) e = std::max(e, std::fabs(a(i, j) - b(i, j)) / scale);
        }
    }
    return e;
}

surface_impedance slab_surface_impedance(double rho, double depth,
                                         const lines::surface_roughness& rough, double f_hz) {
    surface_impedance z;
    if (f_hz <= 0) {
        z.r_ohm = rho / depth;
        z.l_int_h = lines::mu0_h_per_m * depth / 3;
        return z;
    }
    const double delta = std::sqrt(rho / (lines::pi * f_hz * lines::mu0_h_per_m));
    const double x = depth / delta;
    const double kr = lines::roughness_factor(rough, delta);
    const double omega = 2 * lines::pi * f_hz;
    std::complex<double> zc;
    if (x < 1e-2) {
        // z coth z = 1 + z^2/3 - z^4/45 with z^2 = 2j x^2.
        const double x2 = x * x;
        z.r_ohm = kr * rho / depth * (1 + 4 * x2 * x2 / 45);
        z.l_int_h = kr * lines::mu0_h_per_m * depth / 3;
        return z;
    }
    if (x > 20) {
        zc = std::complex<double>(x, x);
    } else {
        const std::complex<double> zz(x, x);
        zc = zz / std::tanh(zz);
    }
    z.r_ohm = kr * rho / depth * zc.real();
    z.l_int_h = kr * rho / depth * zc.imag() / omega;
    return z;
}

} // namespace fields
