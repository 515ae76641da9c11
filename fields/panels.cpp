#include "fields/panels.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace fields {

namespace {

double distance(xy a, xy b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The geometry the panels are cut from: media by index, the coating's outline and the
// conductors' polygons.
class geometry {
  public:
    explicit geometry(const cross_section& cs) : cs_(cs) {
        double y = 0;
        for (const layer& l : cs.layers) {
            bounds_.push_back(y);
            y += l.thickness_m;
            media_.push_back(l.material);
        }
        top_ = y;
        below_ = static_cast<int>(media_.size());
        media_.push_back(cs.below);
        above_ = static_cast<int>(media_.size());
        media_.push_back(cs.above);
        if (cs.mask) {
            coating_ = static_cast<int>(media_.size());
            media_.push_back(cs.mask->material);
        }
    }

    double top() const { return top_; }
    const std::vector<dielectric>& media() const { return media_; }

    // The medium at a point off every boundary; -1 inside a plane.
    int medium_at(xy p) const {
        if (cs_.bottom_plane && p.y < 0) return -1;
        if (cs_.top_plane && p.y > top_) return -1;
        if (coating_ >= 0 && p.y >= top_ && p.y < outline_height(p.x)) return coating_;
        if (p.y < 0) return below_;
        if (p.y >= top_) return above_;
        std::size_t k = bounds_.size();
        while (k > 0 && bounds_[k - 1] > p.y)
            --k;
        return static_cast<int>(k) - 1;
    }

    void set_outline(std::vector<xy> outline) { outline_ = std::move(outline); }
    const std::vector<xy>& outline() const { return outline_; }

  private:
    // The coating's upper surface: a polyline from left to right, which may have vertical
    // steps (those are never sampled exactly, as sample points lie off the boundaries).
    double outline_height(double x) const {
        for (std::size_t i = 1; i < outline_.size(); ++i) {
            const xy a = outline_[i - 1], b = outline_[i];
            if (x >= a.x && x <= b.x && b.x > a.x)
                return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        }
        return outline_.empty() ? top_ : outline_.front().y;
    }

    const cross_section& cs_;
    std::vector<double> bounds_; // bottom of each layer
    std::vector<dielectric> media_;
    std::vector<xy> outline_;
    double top_ = 0;
    int below_ = 0, above_ = 0, coating_ = -1;
};

// Corners of a conductor, counter-clockwise from the bottom left; two for a thin strip.
std::vector<xy> corners(const conductor& c) {
    const double xl = c.x_left_m, xr = c.x_left_m + c.width_m, yb = c.y_bottom_m;
    if (c.thickness_m <= 0) return {{xl, yb}, {xr, yb}};
    const double inset = 0.5 * (c.width_m - c.top_width());
    const double yt = yb + c.thickness_m;
    return {{xl, yb}, {xr, yb}, {xr - inset, yt}, {xl + inset, yt}};
}

// The x-range a conductor blocks on the horizontal line at y, if it meets it.
bool blocked_span(const conductor& c, double y, double& left, double& right) {
    const double yb = c.y_bottom_m, yt = yb + c.thickness_m;
    if (y < yb || y > yt) return false;
    const double s = c.thickness_m > 0 ? (y - yb) / c.thickness_m : 0;
    const double inset = 0.5 * (c.width_m - c.top_width()) * s;
    left = c.x_left_m + inset;
    right = c.x_left_m + c.width_m - inset;
    return true;
}

// The panel size wanted at a point: growing with the distance to the nearest singular point,
// from a smallest size there, up to a cap. A singular point far from the signals counts as
// farther still (its offset): the field that drives its charge has fallen off with the
// distance, and so has the error of its grading. Interfaces get panels a few times smaller
// near the singular points (where they meet a conductor their bound charge converges slower
// than the charge on it; where they run close beside a conductor face their panels would
// otherwise be long against the gap); the factor returns to one over reach, three active
// widths (0 reach: a conductor face's grading).
struct size_field {
    std::vector<xy> singular;
    std::vector<double> offset; // by singular point
    double kappa = 0.3;
    double smallest_m = 0;
    double cap_m = std::numeric_limits<double>::infinity();
    double interface_near = 0.4;

    double at(xy p, double reach) const {
        double d = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < singular.size(); ++i)
            d = std::min(d, distance(p, singular[i]) + offset[i]);
        if (!std::isfinite(d)) d = 0;
        const double factor = reach > 0 ? std::min(1.0, interface_near * (1 + d / reach)) : 1.0;
        return factor * std::min(cap_m, smallest_m + kappa * d);
    }
};

// Node positions along a segment (as fractions of it) with panel sizes following the size
// field: the panel count is the integral of 1/h, and the nodes divide that integral evenly.
// The integral is taken in steps of a quarter panel; it stops with panel_budget_exceeded
// once it passes budget, so that the tables never hold more than about four steps a panel
// of the budget.
std::vector<double> segment_nodes(xy p, xy q, const size_field& f, double reach, double budget) {
    const double len = distance(p, q);
    auto at = [&](double s) {
        return xy{p.x + (q.x - p.x) * s / len, p.y + (q.y - p.y) * s / len};
    };
    std::vector<double> s_tab{0}, n_tab{0};
    double s = 0, n = 0;
    while (s < len) {
        const double h0 = f.at(at(s), reach);
        const double step = std::min(0.25 * h0, len - s);
        const double hm = f.at(at(s + 0.5 * step), reach);
        s = (len - s - step < 1e-12 * len) ? len : s + step;
        n += step / hm;
        if (n > budget + 0.5) throw panel_budget_exceeded();
        s_tab.push_back(s);
        n_tab.push_back(n);
    }
    const int count = std::max(1, static_cast<int>(std::lround(n)));
    std::vector<double> nodes{0};
    std::size_t k = 1;
    for (int i = 1; i < count; ++i) {
        const double target = n * i / count;
        while (n_tab[k] < target)
            ++k;
        const double frac = (target - n_tab[k - 1]) / (n_tab[k] - n_tab[k - 1]);
        nodes.push_back((s_tab[k - 1] + frac * (s_tab[k] - s_tab[k - 1])) / len);
    }
    nodes.push_back(1);
    return nodes;
}

class panel_builder {
  public:
    // budget: the most panels the builder may cut (before interfaces between like media
    // are dropped).
    panel_builder(const geometry& g, const size_field& f, double eps, double budget)
        : g_(g), f_(f), eps_(eps), budget_(budget) {}

    // Keep only what lies right of x = axis (the rest is mirrored afterwards).
    void right_half_only(double axis) {
        half_ = true;
        axis_ = axis;
    }

    // Panels of a conductor face (thick: the metal lies on the minus side).
    void conductor_face(xy p, xy q, int conductor, bool sheet) { add(p, q, conductor, sheet); }
    // Panels of a dielectric interface; skipped where both sides are the same material
    // (each segment given here has one medium on each side along its length). Interfaces
    // take the finer grading (see size_field) out to reach from the singular points.
    void interface(xy p, xy q, double reach) {
        if (!like_media_around({0.5 * (p.x + q.x), 0.5 * (p.y + q.y)}, {p.y - q.y, q.x - p.x}))
            add(p, q, -1, true, reach);
    }

    std::vector<panel> conductor_panels, interface_panels;

  private:
    void add(xy p, xy q, int conductor, bool two_sided, double reach = 0) {
        if (half_) {
            const double tol = 1e-12 * std::max(std::fabs(p.x - q.x), std::fabs(p.y - q.y));
            if (p.x <= axis_ + tol && q.x <= axis_ + tol) return;
            if (p.x < axis_ || q.x < axis_) {
                const double s = (axis_ - p.x) / (q.x - p.x);
                const xy cut{axis_, p.y + s * (q.y - p.y)};
                (p.x < axis_ ? p : q) = cut;
            }
        }
        const std::vector<double> nodes = segment_nodes(p, q, f_, reach, budget_ - cut_);
        cut_ += static_cast<double>(nodes.size() - 1);
        for (std::size_t i = 1; i < nodes.size(); ++i) {
            panel pn;
            pn.a = {p.x + (q.x - p.x) * nodes[i - 1], p.y + (q.y - p.y) * nodes[i - 1]};
            pn.b = {p.x + (q.x - p.x) * nodes[i], p.y + (q.y - p.y) * nodes[i]};
            pn.mid = {0.5 * (pn.a.x + pn.b.x), 0.5 * (pn.a.y + pn.b.y)};
            pn.length = distance(pn.a, pn.b);
            pn.tangent = {(pn.b.x - pn.a.x) / pn.length, (pn.b.y - pn.a.y) / pn.length};
            pn.normal = {pn.tangent.y, -pn.tangent.x};
            pn.conductor = conductor;
            pn.sheet = conductor >= 0 && two_sided;
            const xy plus{pn.mid.x + eps_ * pn.normal.x, pn.mid.y + eps_ * pn.normal.y};
            const xy minus{pn.mid.x - eps_ * pn.normal.x, pn.mid.y - eps_ * pn.normal.y};
            pn.medium_plus = g_.medium_at(plus);
            pn.medium_minus = two_sided ? g_.medium_at(minus) : -1;
            if (conductor < 0) {
                if (pn.medium_minus < 0 || pn.medium_plus < 0) continue;
                const dielectric& dm = g_.media()[pn.medium_minus];
                const dielectric& dp = g_.media()[pn.medium_plus];
                if (dm.er == dp.er && dm.tand == dp.tand) continue;
                interface_panels.push_back(pn);
            } else {
                conductor_panels.push_back(pn);
            }
        }
    }

    // Whether the two sides of a boundary through m with normal direction n hold the same
    // dielectric (or metal).
    bool like_media_around(xy m, xy n) const {
        const double len = std::hypot(n.x, n.y);
        const xy plus{m.x + eps_ * n.x / len, m.y + eps_ * n.y / len};
        const xy minus{m.x - eps_ * n.x / len, m.y - eps_ * n.y / len};
        const int a = g_.medium_at(plus), b = g_.medium_at(minus);
        if (a < 0 || b < 0) return true;
        const dielectric& da = g_.media()[a];
        const dielectric& db = g_.media()[b];
        return da.er == db.er && da.tand == db.tand;
    }

    const geometry& g_;
    const size_field& f_;
    double eps_;
    double budget_, cut_ = 0;
    bool half_ = false;
    double axis_ = 0;
};

// The mirror image of each conductor about x = axis, when every conductor has one (the
// same shape, role and metal); empty when the cross-section is not symmetric.
std::vector<int> conductor_mirrors(const cross_section& cs, double axis, double scale) {
    const double tol = 1e-12 * scale;
    auto same = [tol](double a, double b) { return std::fabs(a - b) <= tol; };
    std::vector<int> m;
    for (const conductor& c : cs.conductors) {
        int found = -1;
        for (std::size_t j = 0; j < cs.conductors.size() && found < 0; ++j) {
            const conductor& d = cs.conductors[j];
            if (same(d.x_left_m, 2 * axis - c.x_left_m - c.width_m) && same(d.width_m, c.width_m) &&
                same(d.top_width(), c.top_width()) && d.y_bottom_m == c.y_bottom_m &&
                d.thickness_m == c.thickness_m && d.signal == c.signal &&
                d.rho_ohm_m == c.rho_ohm_m && d.roughness == c.roughness)
                found = static_cast<int>(j);
        }
        if (found < 0) return {};
        m.push_back(found);
    }
    if (cs.walls && !same(cs.walls->x_left_m + cs.walls->x_right_m, 2 * axis)) return {};
    return m;
}

panel mirror_of(const panel& p, double axis, int conductor) {
    panel m = p;
    // Reversed, so that the normal is the mirror image of the normal.
    m.a = {2 * axis - p.b.x, p.b.y};
    m.b = {2 * axis - p.a.x, p.a.y};
    m.mid = {2 * axis - p.mid.x, p.mid.y};
    m.tangent = {p.tangent.x, -p.tangent.y};
    m.normal = {-p.normal.x, p.normal.y};
    m.conductor = conductor;
    return m;
}

// The coating's outline: flat at its thickness over the surface, with a raised trapezoid
// over each conductor that stands on the surface and reaches above it.
std::vector<xy> coating_outline(const cross_section& cs, double top, double x_lo, double x_hi) {
    const coating& m = *cs.mask;
    const double flat = top + m.thickness_m, c2 = m.over_conductor();
    std::vector<const conductor*> surface;
    for (const conductor& c : cs.conductors) {
        if (c.y_bottom_m == top) surface.push_back(&c);
    }
    std::sort(surface.begin(), surface.end(),
              [](const conductor* a, const conductor* b) { return a->x_left_m < b->x_left_m; });
    std::vector<xy> out{{x_lo, flat}};
    for (const conductor* c : surface) {
        const double raised = top + c->thickness_m + c2;
        if (raised <= flat) continue;
        const double inset = 0.5 * (c->width_m - c->top_width());
        const double xa = c->x_left_m - c2, xb = c->x_left_m + inset - c2;
        const double xd = c->x_left_m + c->width_m + c2, xc = xd - inset;
        const double s = (flat - top) / (raised - top);
        out.push_back({xa + s * (xb - xa), flat});
        out.push_back({xb, raised});
        out.push_back({xc, raised});
        out.push_back({xd + s * (xc - xd), flat});
    }
    out.push_back({x_hi, flat});
    return out;
}

} // namespace

std::vector<dielectric> media_of(const cross_section& cs) {
    return geometry(cs).media();
}

discretisation discretise(const cross_section& given, double kappa, bool use_symmetry,
                          int max_panels) {
    const cross_section cs = snapped(given);
    geometry g(cs);
    discretisation d;
    d.media = g.media();
    const double top = g.top();
    d.planes = {cs.bottom_plane.has_value(), cs.top_plane.has_value(), top};

    // The extent: around the conductors, far enough that the cut-off interfaces do not
    // matter (between two planes the field decays as exp(-pi x / b)).
    double xmin = std::numeric_limits<double>::infinity(), xmax = -xmin, ymin = xmin, ymax = -xmin;
    double smallest_feature = xmin;
    std::vector<xy> singular;
    for (const conductor& c : cs.conductors) {
        for (xy p : corners(c)) {
            xmin = std::min(xmin, p.x);
            xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y);
            ymax = std::max(ymax, p.y);
            singular.push_back(p);
        }
        smallest_feature = std::min(smallest_feature, c.width_m);
        if (c.thickness_m > 0) smallest_feature = std::min(smallest_feature, c.thickness_m);
    }
    d.centre_x_m = 0.5 * (xmin + xmax);
    const double span = xmax - xmin;
    const double scale = std::max({span, top, ymax - ymin, smallest_feature});
    // The field lives around the signals; wide grounds only carry it outwards.
    double sig_lo = std::numeric_limits<double>::infinity(), sig_hi = -sig_lo;
    for (const conductor& c : cs.conductors) {
        if (!c.signal) continue;
        sig_lo = std::min(sig_lo, c.x_left_m);
        sig_hi = std::max(sig_hi, c.x_left_m + c.width_m);
    }
    const double active = std::max({sig_hi - sig_lo, top, ymax - ymin});
    d.far_m = 0.5 * span + (cs.bottom_plane && cs.top_plane ? 12 * top : 200 * active);
    double x_lo = d.centre_x_m - d.far_m, x_hi = d.centre_x_m + d.far_m;
    if (cs.walls) {
        x_lo = cs.walls->x_left_m;
        x_hi = cs.walls->x_right_m;
    }

    // Horizontal interfaces: the layer boundaries that are not planes.
    std::vector<double> lines;
    if (!cs.bottom_plane) lines.push_back(0);
    {
        double y = 0;
        for (std::size_t k = 0; k + 1 < cs.layers.size(); ++k) {
            y += cs.layers[k].thickness_m;
            lines.push_back(y);
        }
    }
    if (!cs.layers.empty() && !cs.top_plane) lines.push_back(top);

    if (cs.mask) {
        g.set_outline(coating_outline(cs, top, x_lo, x_hi));
        const std::vector<xy>& o = g.outline();
        for (std::size_t i = 1; i + 1 < o.size(); ++i)
            singular.push_back(o[i]);
    }
    for (double y : lines) {
        for (const conductor& c : cs.conductors) {
            double l, r;
            if (blocked_span(c, y, l, r)) {
                singular.push_back({l, y});
                singular.push_back({r, y});
            }
        }
    }
    if (cs.walls) {
        for (double x : {cs.walls->x_left_m, cs.walls->x_right_m}) {
            singular.push_back({x, 0});
            singular.push_back({x, top});
            for (double y : lines)
                singular.push_back({x, y});
        }
    }
    for (std::size_t i = 0; i < singular.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const double dist = distance(singular[i], singular[j]);
            if (dist > 0) smallest_feature = std::min(smallest_feature, dist);
        }
    }

    size_field f;
    f.singular = singular;
    f.kappa = kappa;
    f.smallest_m = 0.5 * kappa * kappa * kappa * kappa * smallest_feature;
    if (cs.bottom_plane && cs.top_plane) f.cap_m = 0.25 * top;
    // Singular points more than ten active widths beside the signals (the outer edges of
    // wide grounds, the walls of a wide enclosure) grade from 0.3 of their distance beyond.
    for (xy p : singular) {
        const double beside = std::max({0.0, sig_lo - p.x, p.x - sig_hi});
        f.offset.push_back(0.3 * std::max(0.0, beside - 10 * active));
    }
    const std::vector<int> mirrors =
        use_symmetry ? conductor_mirrors(cs, d.centre_x_m, scale) : std::vector<int>{};
    // A mirrored mesh cuts one half and doubles it.
    panel_builder b(g, f, 1e-9 * scale, mirrors.empty() ? max_panels : 0.5 * max_panels);
    if (!mirrors.empty()) b.right_half_only(d.centre_x_m);

    const int n_cond = static_cast<int>(cs.conductors.size());
    for (int ci = 0; ci < n_cond; ++ci) {
        const conductor& c = cs.conductors[ci];
        const std::vector<xy> v = corners(c);
        if (v.size() == 2) {
            b.conductor_face(v[0], v[1], ci, true);
            continue;
        }
        for (std::size_t k = 0; k < v.size(); ++k) {
            const xy p = v[k], q = v[(k + 1) % v.size()];
            // A face on a plane carries no charge (a ground conductor standing on it).
            if (p.y == q.y && ((cs.bottom_plane && p.y == 0) || (cs.top_plane && p.y == top)))
                continue;
            // Sides are split where they cross an interface, so each panel has one medium.
            std::vector<xy> pts{p};
            if (p.y != q.y) {
                std::vector<double> cuts;
                for (double y : lines) {
                    if (y > std::min(p.y, q.y) && y < std::max(p.y, q.y)) cuts.push_back(y);
                }
                if (q.y < p.y) std::reverse(cuts.begin(), cuts.end());
                for (double y : cuts) {
                    const double s = (y - p.y) / (q.y - p.y);
                    pts.push_back({p.x + s * (q.x - p.x), y});
                }
            }
            pts.push_back(q);
            for (std::size_t i = 1; i < pts.size(); ++i)
                b.conductor_face(pts[i - 1], pts[i], ci, false);
        }
    }
    if (cs.walls) {
        // Walls are grounded sheets; the field outside the enclosure is zero.
        int wi = n_cond;
        for (double x : {cs.walls->x_left_m, cs.walls->x_right_m}) {
            std::vector<double> ys{0};
            for (double y : lines) {
                if (y > 0 && y < top) ys.push_back(y);
            }
            ys.push_back(top);
            for (std::size_t i = 1; i < ys.size(); ++i)
                b.conductor_face({x, ys[i - 1]}, {x, ys[i]}, wi, true);
            ++wi;
        }
    }

    for (double y : lines) {
        std::vector<std::pair<double, double>> blocked;
        for (const conductor& c : cs.conductors) {
            double l, r;
            if (blocked_span(c, y, l, r)) blocked.push_back({l, r});
        }
        std::sort(blocked.begin(), blocked.end());
        double x = x_lo;
        auto emit = [&](double x0, double x1) {
            if (x1 <= x0) return;
            // Breakpoints where the coating's outline touches this line.
            std::vector<double> cuts{x0};
            for (xy o : g.outline()) {
                if (o.y == y && o.x > x0 && o.x < x1) cuts.push_back(o.x);
            }
            cuts.push_back(x1);
            for (std::size_t i = 1; i < cuts.size(); ++i)
                b.interface({cuts[i - 1], y}, {cuts[i], y}, 3 * active);
        };
        for (auto [l, r] : blocked) {
            emit(x, l);
            x = std::max(x, r);
        }
        emit(x, x_hi);
    }
    const std::vector<xy>& o = g.outline();
    for (std::size_t i = 1; i < o.size(); ++i)
        b.interface(o[i - 1], o[i], 3 * active);

    if (!mirrors.empty()) {
        d.mirrored = true;
        d.half_conductor = static_cast<int>(b.conductor_panels.size());
        d.half_interface = static_cast<int>(b.interface_panels.size());
        const int walls_from = n_cond;
        for (std::vector<panel>* v : {&b.conductor_panels, &b.interface_panels}) {
            const std::size_t n = v->size();
            for (std::size_t i = 0; i < n; ++i) {
                const int c = (*v)[i].conductor;
                const int mc = c < 0 ? -1 : c < walls_from ? mirrors[c] : 2 * walls_from + 1 - c;
                v->push_back(mirror_of((*v)[i], d.centre_x_m, mc));
            }
        }
    }
    d.panels = std::move(b.conductor_panels);
    d.conductor_panel_count = static_cast<int>(d.panels.size());
    d.panels.insert(d.panels.end(), b.interface_panels.begin(), b.interface_panels.end());
    return d;
}

} // namespace fields
