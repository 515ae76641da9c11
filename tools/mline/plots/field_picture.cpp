#include "tools/mline/plots/field_picture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "fields/field_probe.hpp"
#include "plot/plot_text.hpp"
#include "tools/mline/files/plot_file.hpp"

namespace mline {

namespace {

std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

// A perceptually even colour scale from dark blue through green to yellow (close to
// viridis), t in [0, 1].
std::string colour(double t) {
    static constexpr std::array<std::array<double, 3>, 5> stops{
        {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}}};
    t = std::clamp(t, 0.0, 1.0) * (stops.size() - 1);
    const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(t), stops.size() - 2);
    const double f = t - static_cast<double>(i);
    char b[16];
    std::snprintf(b, sizeof b, "#%02x%02x%02x",
                  static_cast<int>(stops[i][0] + f * (stops[i + 1][0] - stops[i][0])),
                  static_cast<int>(stops[i][1] + f * (stops[i + 1][1] - stops[i][1])),
                  static_cast<int>(stops[i][2] + f * (stops[i + 1][2] - stops[i][2])));
    return b;
}

bool inside(const fields::conductor& c, double x, double y) {
    const double yt = c.y_bottom_m + c.thickness_m;
    if (y < c.y_bottom_m || y > yt) return false;
    const double s = c.thickness_m > 0 ? (y - c.y_bottom_m) / c.thickness_m : 0;
    const double inset = 0.5 * (c.width_m - c.top_width()) * s;
    return x >= c.x_left_m + inset && x <= c.x_left_m + c.width_m - inset;
}

} // namespace

std::string field_picture_svg(const fields::cross_section& cs, const fields::field_solution& s) {
    const fields::level_solution& sol = s.finest();
    const int ns = static_cast<int>(sol.signals.size());
    Eigen::VectorXd volts = Eigen::VectorXd::Zero(ns);
    volts(0) = 1;
    if (ns == 2) volts(1) = -1;
    const double vmax = 1, vmin = ns == 2 ? -1 : 0;

    // The window: around the signals, as far again as the stack is high.
    const double top = cs.stack_height_m();
    double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y1 = top;
    for (const fields::conductor& c : cs.conductors) {
        if (!c.signal) continue;
        x0 = std::min(x0, c.x_left_m);
        x1 = std::max(x1, c.x_left_m + c.width_m);
        y1 = std::max(y1, c.y_bottom_m + c.thickness_m);
    }
    const double h = std::max(top, y1);
    // Grounds close to the signals (guard traces, coplanar grounds) are in the picture.
    const double near = 4 * h;
    for (const fields::conductor& c : cs.conductors) {
        if (c.signal || c.x_left_m > x1 + near || c.x_left_m + c.width_m < x0 - near) continue;
        x0 = std::min(x0, std::max(c.x_left_m, x0 - near));
        x1 = std::max(x1, std::min(c.x_left_m + c.width_m, x1 + near));
    }
    const double margin = std::max(1.5 * h, 0.25 * (x1 - x0));
    x0 -= margin;
    x1 += margin;
    if (cs.walls) {
        x0 = std::max(x0, cs.walls->x_left_m - 0.05 * h);
        x1 = std::min(x1, cs.walls->x_right_m + 0.05 * h);
    }
    const double y0 = cs.bottom_plane ? -0.08 * h : -0.8 * h;
    double ytop = cs.top_plane ? top + 0.08 * h : y1 + 0.9 * h;
    const double width_px = 900, scale = width_px / (x1 - x0);
    const double height_px = std::min(900.0, (ytop - y0) * scale);
    ytop = y0 + height_px / scale;
    auto px = [&](double x) { return (x - x0) * scale; };
    auto py = [&](double y) { return height_px - (y - y0) * scale; };

    // The field on a grid of cells, sampled at their centres.
    const int nx = 150, ny = std::max(20, static_cast<int>(nx * height_px / width_px));
    const double dx = (x1 - x0) / nx, dy = (ytop - y0) / ny;
    std::vector<double> pot(static_cast<std::size_t>(nx * ny)), mag(pot.size());
    std::vector<char> metal(pot.size(), 0);
    double emax = 0;
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const double x = x0 + (i + 0.5) * dx, y = y0 + (j + 0.5) * dy;
            const std::size_t k = static_cast<std::size_t>(j * nx + i);
            bool in_metal = (cs.bottom_plane && y < 0) || (cs.top_plane && y > top);
            for (const fields::conductor& c : cs.conductors)
                in_metal = in_metal || inside(c, x, y);
            metal[k] = in_metal;
            if (in_metal) continue;
            const fields::probe p = fields::probe_at(sol, volts, {x, y});
            pot[k] = p.potential_v;
            mag[k] = std::hypot(p.field_v_per_m.x, p.field_v_per_m.y);
            emax = std::max(emax, mag[k]);
        }
    }

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width_px) +
                      "\" height=\"" + num(height_px + 40) + "\" viewBox=\"0 0 " + num(width_px) +
                      " " + num(height_px + 40) +
                      "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    // Field strength, logarithmic over three decades below its largest value.
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const std::size_t k = static_cast<std::size_t>(j * nx + i);
            if (metal[k] || emax <= 0) continue;
            const double t = 1 + std::log10(std::max(mag[k] / emax, 1e-3)) / 3;
            svg += "<rect x=\"" + num(px(x0 + i * dx)) + "\" y=\"" + num(py(y0 + (j + 1) * dy)) +
                   "\" width=\"" + num(dx * scale + 0.6) + "\" height=\"" + num(dy * scale + 0.6) +
                   "\" fill=\"" + colour(t) + "\"/>\n";
        }
    }
    // Equipotentials by marching squares, every tenth of the potential range.
    std::string lines;
    for (int level = 1; level < 10; ++level) {
        const double v = vmin + (vmax - vmin) * level / 10.0;
        for (int j = 0; j + 1 < ny; ++j) {
            for (int i = 0; i + 1 < nx; ++i) {
                const std::size_t k[4] = {static_cast<std::size_t>(j * nx + i),
                                          static_cast<std::size_t>(j * nx + i + 1),
                                          static_cast<std::size_t>((j + 1) * nx + i + 1),
                                          static_cast<std::size_t>((j + 1) * nx + i)};
                if (metal[k[0]] || metal[k[1]] || metal[k[2]] || metal[k[3]]) continue;
                const double cx[4] = {0, 1, 1, 0}, cy[4] = {0, 0, 1, 1};
                std::vector<std::pair<double, double>> cut;
                for (int e = 0; e < 4; ++e) {
                    const double a = pot[k[e]] - v, b = pot[k[(e + 1) % 4]] - v;
                    if ((a < 0) == (b < 0)) continue;
                    const double f = a / (a - b);
                    cut.push_back({cx[e] + f * (cx[(e + 1) % 4] - cx[e]),
                                   cy[e] + f * (cy[(e + 1) % 4] - cy[e])});
                }
                for (std::size_t c = 0; c + 1 < cut.size(); c += 2) {
                    auto X = [&](double u) { return num(px(x0 + (i + 0.5 + u) * dx)); };
                    auto Y = [&](double u) { return num(py(y0 + (j + 0.5 + u) * dy)); };
                    lines += "M" + X(cut[c].first) + " " + Y(cut[c].second) + "L" +
                             X(cut[c + 1].first) + " " + Y(cut[c + 1].second);
                }
            }
        }
    }
    svg += "<path d=\"" + lines +
           "\" stroke=\"white\" stroke-width=\"0.8\" fill=\"none\" "
           "stroke-opacity=\"0.8\"/>\n";
    // Layer boundaries and labels.
    double y = 0;
    for (const fields::layer& l : cs.layers) {
        const double yb = y, yt = y + l.thickness_m;
        y = yt;
        svg += "<line x1=\"0\" x2=\"" + num(width_px) + "\" y1=\"" + num(py(yt)) + "\" y2=\"" +
               num(py(yt)) +
               "\" stroke=\"black\" stroke-width=\"0.6\" stroke-dasharray=\"4 3\"/>\n";
        char label[96];
        std::snprintf(label, sizeof label, "%s  er %.3g  tan d %.3g", l.name.c_str(), l.material.er,
                      l.material.tand);
        svg += "<text x=\"6\" y=\"" + num(0.5 * (py(yb) + py(yt)) + 4) +
               "\" fill=\"white\" stroke=\"black\" stroke-width=\"0.25\">" + xml_escaped(label) +
               "</text>\n";
    }
    // The interfaces the solver holds (the mask's outline among them).
    std::string outline;
    for (int i = sol.mesh.conductor_panel_count; i < static_cast<int>(sol.mesh.panels.size());
         ++i) {
        const fields::panel& pn = sol.mesh.panels[i];
        if (std::max(pn.a.x, pn.b.x) < x0 || std::min(pn.a.x, pn.b.x) > x1) continue;
        outline += "M" + num(px(pn.a.x)) + " " + num(py(pn.a.y)) + "L" + num(px(pn.b.x)) + " " +
                   num(py(pn.b.y));
    }
    svg += "<path d=\"" + outline + "\" stroke=\"black\" stroke-width=\"0.7\" fill=\"none\"/>\n";
    // Planes, conductors and the walls.
    if (cs.bottom_plane)
        svg += "<rect x=\"0\" y=\"" + num(py(0)) + "\" width=\"" + num(width_px) + "\" height=\"" +
               num(height_px - py(0)) + "\" fill=\"#b87333\"/>\n";
    if (cs.top_plane)
        svg += "<rect x=\"0\" y=\"0\" width=\"" + num(width_px) + "\" height=\"" + num(py(top)) +
               "\" fill=\"#b87333\"/>\n";
    for (const fields::conductor& c : cs.conductors) {
        const double inset = 0.5 * (c.width_m - c.top_width());
        const double yb = c.y_bottom_m, yt = yb + std::max(c.thickness_m, 0.5 / scale);
        svg += "<polygon points=\"" + num(px(c.x_left_m)) + "," + num(py(yb)) + " " +
               num(px(c.x_left_m + c.width_m)) + "," + num(py(yb)) + " " +
               num(px(c.x_left_m + c.width_m - inset)) + "," + num(py(yt)) + " " +
               num(px(c.x_left_m + inset)) + "," + num(py(yt)) + "\" fill=\"" +
               (c.signal ? "#e8a33d" : "#b87333") + "\" stroke=\"black\" stroke-width=\"0.5\">" +
               "<title>" + xml_escaped(c.name) + "</title></polygon>\n";
    }
    if (cs.walls) {
        for (double x : {cs.walls->x_left_m, cs.walls->x_right_m})
            svg += "<line x1=\"" + num(px(x)) + "\" x2=\"" + num(px(x)) + "\" y1=\"" +
                   num(py(top)) + "\" y2=\"" + num(py(0)) +
                   "\" stroke=\"#b87333\" stroke-width=\"3\"/>\n";
    }
    // The scale bar and the legend.
    const double bar = std::pow(10, std::floor(std::log10((x1 - x0) / 4)));
    svg += "<line x1=\"10\" x2=\"" + num(10 + bar * scale) + "\" y1=\"" + num(height_px + 25) +
           "\" y2=\"" + num(height_px + 25) + "\" stroke=\"black\" stroke-width=\"2\"/>\n";
    char text[160];
    std::snprintf(text, sizeof text,
                  "%g mm.  Colour: |E| over three decades below its peak; lines: every %s of "
                  "the potential (%s).",
                  bar * 1e3, ns == 2 ? "0.2 V" : "0.1 V",
                  ns == 2 ? "+1 V and -1 V on the two signals" : "1 V on the first signal");
    svg += "<text x=\"" + num(20 + bar * scale) + "\" y=\"" + num(height_px + 29) + "\">" +
           xml_escaped(text) + "</text>\n</svg>\n";
    return svg;
}

std::optional<run_failure> write_field_picture(const std::string& path,
                                               const fields::cross_section& cs,
                                               const fields::field_solution& s) {
    plot_file_kind kind = plot_file_kind::svg;
    if (auto f = check_plot_file_name("--picture", path, kind)) return f;
    return write_plot_file(path, kind, field_picture_svg(cs, s));
}

} // namespace mline
