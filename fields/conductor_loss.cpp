#include "fields/conductor_loss.hpp"

#include "lines/constants.hpp"

#include <algorithm>
#include <cmath>

namespace fields {

namespace {

double conductor_area(const conductor& c) {
    return 0.5 * (c.width_m + c.top_width()) * c.thickness_m;
}

// The charge a plane carries under a unit line charge at (x0, y0), at x along it.
double induced_density(const plane_setup& pl, bool bottom, double x, double x0, double y0) {
    const double d = bottom ? y0 : pl.top_m - y0;
    if (pl.below && pl.above) {
        const double b = pl.top_m, a = lines::pi * d / b;
        return -std::sin(a) / (2 * b * (std::cosh(lines::pi * (x - x0) / b) - std::cos(a)));
    }
    return -d / (lines::pi * ((x - x0) * (x - x0) + d * d));
}

// The return current's products on a plane: the induced density of every conductor panel
// (split into sub-charges where it is close to the plane), integrated over x on a grid that
// is fine where the sources are close.
Eigen::MatrixXd plane_products(const level_solution& s, const Eigen::MatrixXd& j, bool bottom) {
    const discretisation& m = s.mesh;
    const plane_setup& pl = m.planes;
    struct source {
        double x, y;
        Eigen::RowVectorXd q;
    };
    std::vector<source> src;
    double dmin = std::numeric_limits<double>::infinity();
    for (int i = 0; i < m.conductor_panel_count; ++i) {
        const panel& p = m.panels[i];
        const double d = std::max(
            1e-30, std::min(bottom ? p.mid.y : pl.top_m - p.mid.y,
                            bottom ? std::min(p.a.y, p.b.y) : pl.top_m - std::max(p.a.y, p.b.y)));
        dmin = std::min(dmin, d);
        const int n = std::clamp(static_cast<int>(std::ceil(3 * p.length / d)), 1, 32);
        for (int k = 0; k < n; ++k) {
            const double t = (k + 0.5) / n;
            src.push_back({p.a.x + t * (p.b.x - p.a.x), p.a.y + t * (p.b.y - p.a.y),
                           (p.length / n) * j.row(i)});
        }
    }
    // Nodes: spacing a tenth of the distance to the nearest source, out to where the
    // density has decayed.
    double xl = std::numeric_limits<double>::infinity(), xr = -xl, hmax = 0;
    for (const source& q : src) {
        xl = std::min(xl, q.x);
        xr = std::max(xr, q.x);
        hmax = std::max(hmax, bottom ? q.y : pl.top_m - q.y);
    }
    const double reach = (pl.below && pl.above) ? 12 * pl.top_m : 400 * hmax;
    auto spacing = [&](double x) {
        double d = std::numeric_limits<double>::infinity();
        for (const source& q : src)
            d = std::min(d, std::hypot(x - q.x, bottom ? q.y : pl.top_m - q.y));
        return 0.1 * d;
    };
    std::vector<double> xs{xl - reach};
    while (xs.back() < xr + reach)
        xs.push_back(xs.back() + spacing(xs.back()));
    const int ns = static_cast<int>(s.signals.size());
    Eigen::MatrixXd prod = Eigen::MatrixXd::Zero(ns, ns);
    Eigen::RowVectorXd prev = Eigen::RowVectorXd::Zero(ns);
    for (std::size_t k = 0; k < xs.size(); ++k) {
        Eigen::RowVectorXd jx = Eigen::RowVectorXd::Zero(ns);
        for (const source& q : src)
            jx += induced_density(pl, bottom, xs[k], q.x, q.y) * q.q;
        if (k > 0) {
            const double h = xs[k] - xs[k - 1];
            prod += 0.5 * h * (prev.transpose() * prev + jx.transpose() * jx);
        }
        prev = jx;
    }
    return prod;
}

} // namespace

std::vector<loss_surface> loss_surfaces(const cross_section& cs, const level_solution& s) {
    const discretisation& m = s.mesh;
    const int ns = static_cast<int>(s.signals.size());
    // Unit-current excitations: the vacuum charges combined to one unit on each signal.
    Eigen::MatrixXd q0 = Eigen::MatrixXd::Zero(ns, ns);
    for (int i = 0; i < m.conductor_panel_count; ++i) {
        for (int k = 0; k < ns; ++k) {
            if (m.panels[i].conductor == s.signals[k])
                q0.row(k) += m.panels[i].length * s.sigma0.row(i);
        }
    }
    const Eigen::MatrixXd j = s.sigma0 * q0.inverse();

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
            ls.current_products_per_m += p.length * j.row(i).transpose() * j.row(i);
            const double e = j.row(i).dot(ones);
            net += p.length * e;
            own += p.length * e * e;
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
        ls.rho_ohm_m = p->rho_ohm_m;
        ls.roughness = p->roughness;
        out.push_back(ls);
    }
    return out;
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
