#include "fields/current_cells.hpp"

#include "fields/green.hpp"
#include "lines/constants.hpp"
#include "lines/roughness_models.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace fields {

namespace {

using cplx = std::complex<double>;

struct point {
    double x = 0, y = 0;
};

// A quadrilateral cell, counter-clockwise.
struct cell {
    std::array<point, 4> v;
    point centre;
    double area = 0;
    int conductor = -1;
};

// Integral of ln |r - p| over a counter-clockwise polygon: with the divergence theorem on
// (r - p) (ln |r - p| / 2 - 1/4), the sum over the edges of their distance d from p times
// the edge's integral of ln |r - p| / 2 - 1/4.
template <std::size_t n>
double log_integral(const std::array<point, n>& v, point p) {
    double sum = 0;
    for (std::size_t e = 0; e < n; ++e) {
        const point a = v[e], b = v[(e + 1) % n];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len <= 0) continue;
        const double tx = (b.x - a.x) / len, ty = (b.y - a.y) / len;
        const double d = (a.x - p.x) * ty - (a.y - p.y) * tx; // outward normal (ty, -tx)
        if (d == 0) continue;
        const double u0 = (p.x - a.x) * tx + (p.y - a.y) * ty;
        const double line = log_antiderivative(len - u0, d) - log_antiderivative(-u0, d);
        sum += d * (0.5 * line - 0.25 * len);
    }
    return sum;
}

// Nodes on [0, len] growing geometrically from first at both ends, at most cap apart.
std::vector<double> graded(double len, double first, double ratio, double cap) {
    std::vector<double> half{0};
    double h = std::min(first, cap);
    while (half.back() + h < 0.5 * len) {
        half.push_back(half.back() + h);
        h = std::min(h * ratio, cap);
    }
    std::vector<double> nodes = half;
    if (nodes.size() > 1 && 0.5 * len - nodes.back() < 0.3 * h) nodes.pop_back();
    nodes.push_back(0.5 * len);
    for (int i = static_cast<int>(nodes.size()) - 2; i >= 0; --i)
        nodes.push_back(len - nodes[i]);
    return nodes;
}

double skin_depth(double rho, double f_hz) {
    return std::sqrt(rho / (lines::pi * f_hz * lines::mu0_h_per_m));
}

// The cells of a trapezoid conductor: rows graded toward its bottom and top, columns
// toward its sides (as fractions of each row's width); with right_half, only the columns
// right of its middle (the columns are symmetric about it).
void cut(const conductor& c, int index, double delta, bool right_half, std::vector<cell>& out) {
    const double t = c.thickness_m, w = c.width_m, tw = c.top_width();
    const double first = 0.25 * std::min(delta, t);
    const std::vector<double> ys = graded(t, first, 1.3, 0.5 * delta);
    const std::vector<double> xs = graded(w, first, 1.3, std::max(delta, w / 10));
    auto left = [&](double y) { return c.x_left_m + 0.5 * (w - tw) * (y / t); };
    auto width = [&](double y) { return w - (w - tw) * (y / t); };
    for (std::size_t j = 1; j < ys.size(); ++j) {
        const double y0 = ys[j - 1], y1 = ys[j];
        for (std::size_t i = right_half ? xs.size() / 2 + 1 : 1; i < xs.size(); ++i) {
            const double u0 = xs[i - 1] / w, u1 = xs[i] / w;
            cell k;
            k.v = {point{left(y0) + u0 * width(y0), c.y_bottom_m + y0},
                   point{left(y0) + u1 * width(y0), c.y_bottom_m + y0},
                   point{left(y1) + u1 * width(y1), c.y_bottom_m + y1},
                   point{left(y1) + u0 * width(y1), c.y_bottom_m + y1}};
            // Area and centroid of the quadrilateral.
            double a = 0, cx = 0, cy = 0;
            for (int e = 0; e < 4; ++e) {
                const point p = k.v[e], q = k.v[(e + 1) % 4];
                const double cr = p.x * q.y - q.x * p.y;
                a += cr;
                cx += (p.x + q.x) * cr;
                cy += (p.y + q.y) * cr;
            }
            k.area = 0.5 * a;
            k.centre = {cx / (3 * a), cy / (3 * a)};
            k.conductor = index;
            out.push_back(k);
        }
    }
}

// The mirror image of a cell about x = centre, counter-clockwise, on conductor `index`.
cell mirrored(const cell& k, double centre, int index) {
    cell m = k;
    for (int e = 0; e < 4; ++e)
        m.v[e] = {2 * centre - k.v[3 - e].x, k.v[3 - e].y};
    m.centre = {2 * centre - k.centre.x, k.centre.y};
    m.conductor = index;
    return m;
}

// Where the conductors are mirror-symmetric about a vertical axis (the planes and layers
// always are; the dielectrics do not matter here): the axis and each conductor's mirror.
struct conductor_mirror {
    double centre = 0;
    std::vector<int> of;
};

std::optional<conductor_mirror> mirror_of(const cross_section& cs) {
    if (cs.conductors.empty()) return std::nullopt;
    double lo = cs.conductors[0].x_left_m, hi = lo + cs.conductors[0].width_m;
    for (const conductor& c : cs.conductors) {
        lo = std::min(lo, c.x_left_m);
        hi = std::max(hi, c.x_left_m + c.width_m);
    }
    conductor_mirror m;
    m.centre = 0.5 * (lo + hi);
    const double tol = 1e-12 * (hi - lo);
    for (const conductor& c : cs.conductors) {
        int found = -1;
        for (int j = 0; j < static_cast<int>(cs.conductors.size()) && found < 0; ++j) {
            const conductor& d = cs.conductors[j];
            if (std::fabs(d.x_left_m + d.width_m - (2 * m.centre - c.x_left_m)) <= tol &&
                d.width_m == c.width_m && d.top_width() == c.top_width() &&
                d.y_bottom_m == c.y_bottom_m && d.thickness_m == c.thickness_m &&
                d.rho_ohm_m == c.rho_ohm_m && d.roughness == c.roughness && d.signal == c.signal)
                found = j;
        }
        if (found < 0) return std::nullopt;
        m.of.push_back(found);
    }
    for (int j = 0; j < static_cast<int>(m.of.size()); ++j) {
        if (m.of[m.of[j]] != j) return std::nullopt;
    }
    return m;
}

// The solution of a x = rhs where a commutes with the permutation `mirror` of its unknowns
// (a(mirror i, mirror k) = a(i, k)): the parts of rhs symmetric and antisymmetric under it
// are solved apart, on a system of about half the size each (a quarter of the work). An
// unknown that is its own mirror belongs to the symmetric part.
Eigen::MatrixXcd mirror_solve(const Eigen::MatrixXcd& a, const std::vector<int>& mirror,
                              const Eigen::MatrixXcd& rhs) {
    std::vector<int> even, odd;
    const int m = static_cast<int>(a.rows()), k = static_cast<int>(rhs.cols());
    for (int i = 0; i < m; ++i) {
        if (mirror[i] >= i) even.push_back(i);
        if (mirror[i] > i) odd.push_back(i);
    }
    const int ne = static_cast<int>(even.size()), no = static_cast<int>(odd.size());
    Eigen::MatrixXcd e(ne, ne), o(no, no), re(ne, k), ro(no, k);
    for (int r = 0; r < ne; ++r) {
        const int i = even[r];
        for (int c = 0; c < ne; ++c) {
            const int j = even[c];
            e(r, c) = mirror[j] == j ? a(i, j) : a(i, j) + a(i, mirror[j]);
        }
        if (mirror[i] == i)
            re.row(r) = rhs.row(i);
        else
            re.row(r) = 0.5 * (rhs.row(i) + rhs.row(mirror[i]));
    }
    for (int r = 0; r < no; ++r) {
        const int i = odd[r];
        for (int c = 0; c < no; ++c)
            o(r, c) = a(i, odd[c]) - a(i, mirror[odd[c]]);
        ro.row(r) = 0.5 * (rhs.row(i) - rhs.row(mirror[i]));
    }
    const Eigen::MatrixXcd xe = e.partialPivLu().solve(re);
    const Eigen::MatrixXcd xo =
        no > 0 ? Eigen::MatrixXcd(o.partialPivLu().solve(ro)) : Eigen::MatrixXcd(0, k);
    Eigen::MatrixXcd x(m, k);
    std::vector<int> even_row(static_cast<std::size_t>(m), -1);
    for (int r = 0; r < ne; ++r) {
        x.row(even[r]) = xe.row(r);
        even_row[even[r]] = r;
    }
    for (int r = 0; r < no; ++r) {
        const int i = odd[r];
        x.row(mirror[i]) = xe.row(even_row[i]) - xo.row(r);
        x.row(i) += xo.row(r);
    }
    return x;
}

// The part of the Green's function between two planes b apart (the bottom one at y = 0)
// that is left once the free-space -ln(r) / (2 pi) is taken out: smooth near the source.
double between_planes_remainder(point p, point s, double b) {
    const double k = lines::pi / (2 * b);
    const double sh = std::sinh(k * (p.x - s.x));
    const double sp = std::sin(k * (p.y + s.y)), sm = std::sin(k * (p.y - s.y));
    const double r2 = (p.x - s.x) * (p.x - s.x) + (p.y - s.y) * (p.y - s.y);
    const double near = r2 > 1e-24 * b * b ? (sh * sh + sm * sm) / r2 : k * k;
    return (std::log(sh * sh + sp * sp) - std::log(near)) / (4 * lines::pi);
}

// A at the centre of cell i per unit current on cell k, over mu0.
double potential(const cell& k, point p, const cross_section& cs) {
    constexpr double inv_2pi = 1 / (2 * lines::pi);
    double a = -inv_2pi * log_integral(k.v, p);
    const bool below = cs.bottom_plane.has_value(), above = cs.top_plane.has_value();
    if (below && above) {
        // Two-point Gauss in each direction on the bilinear map of the cell.
        constexpr double g = 0.57735026918962576451;
        const double b = cs.stack_height_m();
        double sum = 0;
        for (double s : {-g, g}) {
            for (double t : {-g, g}) {
                const double n0 = 0.25 * (1 - s) * (1 - t), n1 = 0.25 * (1 + s) * (1 - t);
                const double n2 = 0.25 * (1 + s) * (1 + t), n3 = 0.25 * (1 - s) * (1 + t);
                const point q{n0 * k.v[0].x + n1 * k.v[1].x + n2 * k.v[2].x + n3 * k.v[3].x,
                              n0 * k.v[0].y + n1 * k.v[1].y + n2 * k.v[2].y + n3 * k.v[3].y};
                // The Jacobian of the bilinear map.
                const double xs =
                    0.25 * ((1 - t) * (k.v[1].x - k.v[0].x) + (1 + t) * (k.v[2].x - k.v[3].x));
                const double ys =
                    0.25 * ((1 - t) * (k.v[1].y - k.v[0].y) + (1 + t) * (k.v[2].y - k.v[3].y));
                const double xt =
                    0.25 * ((1 - s) * (k.v[3].x - k.v[0].x) + (1 + s) * (k.v[2].x - k.v[1].x));
                const double yt =
                    0.25 * ((1 - s) * (k.v[3].y - k.v[0].y) + (1 + s) * (k.v[2].y - k.v[1].y));
                sum += between_planes_remainder(p, q, b) * std::fabs(xs * yt - xt * ys);
            }
        }
        a += sum;
    } else if (below || above) {
        // The image in the plane carries the opposite current.
        const double y_plane = below ? 0 : cs.stack_height_m();
        std::array<point, 4> image;
        for (int e = 0; e < 4; ++e)
            image[3 - e] = {k.v[e].x, 2 * y_plane - k.v[e].y};
        a += inv_2pi * log_integral(image, p);
    }
    return a / k.area;
}

// The skin depth of a ladder step, and the step nearest a skin depth: 2^(k/4) metres.
double ladder_depth(int step) {
    return std::exp2(0.25 * step);
}

int ladder_step(double delta) {
    return static_cast<int>(std::lround(4 * std::log2(delta)));
}

} // namespace

// The cells of one band of skin depths and their coupling (A at the centre of cell i per
// unit current on cell k, over mu0); no cells where there would be more than allowed.
// The cells of one band of skin depths and their coupling (A at the centre of cell i per
// unit current on cell k, over mu0); no cells where there would be more than allowed. On a
// mirror-symmetric cross-section the cells of the left half are the mirror images of those
// of the right (mirror: each cell's image), and only the right half's rows are computed.
struct current_cells::band {
    std::vector<cell> cells;
    std::vector<int> mirror;
    Eigen::MatrixXd coupling;
};

current_cells::current_cells(const cross_section& cs, int max_cells, bool use_symmetry)
    : cs_(cs), max_cells_(max_cells), apply_(!cs.walls) {
    bool signal = false;
    for (const conductor& cd : cs.conductors) {
        if (cd.rho_ohm_m <= 0 || cd.thickness_m <= 0) apply_ = false;
        signal = signal || cd.signal;
    }
    if (!signal) apply_ = false;
    if (use_symmetry)
        if (const std::optional<conductor_mirror> m = mirror_of(cs)) {
            centre_ = m->centre;
            conductor_mirror_ = m->of;
        }
}

std::shared_ptr<const current_cells::band>
current_cells::band_of(const std::vector<int>& steps) const {
    std::promise<std::shared_ptr<const band>> made;
    {
        std::unique_lock lock(mutex_);
        for (const kept& k : bands_) {
            if (k.steps == steps) {
                // Waited for outside the lock: another thread may be cutting it.
                const auto ready = k.ready;
                lock.unlock();
                return ready.get();
            }
        }
        bands_.push_back({steps, made.get_future().share()});
        if (bands_.size() > 4) bands_.pop_front();
    }
    try {
        std::shared_ptr<const band> out = cut_band(steps);
        made.set_value(out);
        return out;
    } catch (...) {
        // The threads waiting for it see the same failure; a later one tries again.
        made.set_exception(std::current_exception());
        std::lock_guard lock(mutex_);
        std::erase_if(bands_, [&](const kept& k) { return k.steps == steps; });
        throw;
    }
}

std::shared_ptr<const current_cells::band>
current_cells::cut_band(const std::vector<int>& steps) const {
    auto b = std::make_shared<band>();
    std::vector<cell>& cells = b->cells;
    const int nc = static_cast<int>(cs_.conductors.size());
    const std::vector<int>& of = conductor_mirror_;
    for (int c = 0; c < nc; ++c) {
        if (of.empty() || of[c] >= c)
            cut(cs_.conductors[c], c, ladder_depth(steps[c]), !of.empty() && of[c] == c, cells);
        if (static_cast<int>(cells.size()) > max_cells_) return std::make_shared<band>();
    }
    const int half = static_cast<int>(cells.size());
    if (!of.empty()) {
        b->mirror.resize(2 * static_cast<std::size_t>(half));
        for (int i = 0; i < half; ++i) {
            cells.push_back(mirrored(cells[i], centre_, of[cells[i].conductor]));
            b->mirror[i] = half + i;
            b->mirror[half + i] = i;
        }
        if (static_cast<int>(cells.size()) > max_cells_) return std::make_shared<band>();
    }
    const int n = static_cast<int>(cells.size());
    b->coupling.resize(n, n);
    const int computed = of.empty() ? n : half;
    for (int i = 0; i < computed; ++i)
        for (int k = 0; k < n; ++k)
            b->coupling(i, k) = potential(cells[k], cells[i].centre, cs_);
    for (int i = computed; i < n; ++i)
        for (int k = 0; k < n; ++k)
            b->coupling(i, k) = b->coupling(b->mirror[i], b->mirror[k]);
    return b;
}

std::optional<cell_impedance> current_cells::at(double f_hz) const {
    if (!(f_hz > 0) || !apply_) return std::nullopt;
    const cross_section& cs = cs_;
    std::vector<int> signals, steps;
    for (int c = 0; c < static_cast<int>(cs.conductors.size()); ++c) {
        if (cs.conductors[c].signal) signals.push_back(c);
        steps.push_back(ladder_step(skin_depth(cs.conductors[c].rho_ohm_m, f_hz)));
    }
    const std::shared_ptr<const band> b = band_of(steps);
    const std::vector<cell>& cells = b->cells;
    if (cells.empty()) return std::nullopt;
    const bool plane = cs.bottom_plane || cs.top_plane;
    const int n = static_cast<int>(cells.size()), ns = static_cast<int>(signals.size());
    // Unknowns: the cells' currents, the signals' voltage drops, and without a plane the
    // grounds' common drop.
    const int m = n + ns + (plane ? 0 : 1);
    std::vector<int> role(cs.conductors.size(), -1); // signal index, or -1 for a ground
    for (int k = 0; k < ns; ++k)
        role[signals[k]] = k;
    const double omega = 2 * lines::pi * f_hz;
    Eigen::MatrixXcd a = Eigen::MatrixXcd::Zero(m, m);
    for (int i = 0; i < n; ++i) {
        const conductor& cd = cs.conductors[cells[i].conductor];
        for (int k = 0; k < n; ++k)
            a(i, k) = cplx(0, omega * lines::mu0_h_per_m * b->coupling(i, k));
        a(i, i) += cd.rho_ohm_m / cells[i].area;
        const int r = role[cells[i].conductor];
        if (r >= 0) {
            a(i, n + r) = -1;
            a(n + r, i) = 1;
        } else if (!plane) {
            a(i, n + ns) = -1;
        }
        if (!plane) a(n + ns, i) = 1;
    }
    Eigen::MatrixXcd rhs = Eigen::MatrixXcd::Zero(m, ns);
    for (int k = 0; k < ns; ++k)
        rhs(n + k, k) = 1;
    Eigen::MatrixXcd x;
    if (b->mirror.empty()) {
        x = a.partialPivLu().solve(rhs);
    } else {
        // The unknowns' mirror images: the cells', the signals' drops, the common drop.
        std::vector<int> mirror(b->mirror);
        std::vector<int> signal_of(cs.conductors.size(), -1);
        for (int k = 0; k < ns; ++k)
            signal_of[signals[k]] = k;
        for (int k = 0; k < ns; ++k)
            mirror.push_back(n + signal_of[conductor_mirror_[signals[k]]]);
        if (!plane) mirror.push_back(n + ns);
        x = mirror_solve(a, mirror, rhs);
    }

    cell_impedance out;
    out.r_ohm_per_m = Eigen::MatrixXd::Zero(ns, ns);
    out.l_h_per_m = Eigen::MatrixXd::Zero(ns, ns);
    for (int i = 0; i < n; ++i) {
        const conductor& cd = cs.conductors[cells[i].conductor];
        const double kr = lines::roughness_factor(cd.roughness, skin_depth(cd.rho_ohm_m, f_hz));
        const double g = kr * cd.rho_ohm_m / cells[i].area;
        for (int p = 0; p < ns; ++p)
            for (int q = 0; q < ns; ++q)
                out.r_ohm_per_m(p, q) += g * (x(i, p) * std::conj(x(i, q))).real();
    }
    for (int p = 0; p < ns; ++p) {
        for (int q = 0; q < ns; ++q) {
            const cplx z = x(n + p, q) - (plane ? cplx(0) : x(n + ns, q));
            out.l_h_per_m(p, q) = z.imag() / omega;
        }
    }
    out.r_ohm_per_m = 0.5 * (out.r_ohm_per_m + out.r_ohm_per_m.transpose()).eval();
    out.l_h_per_m = 0.5 * (out.l_h_per_m + out.l_h_per_m.transpose()).eval();
    return out;
}

} // namespace fields
