/*
 * Draws a solved cross-section as SVG text and writes it to a file. field_picture_svg sets the
 * signal voltages, frame_of picks the window, and sample_field probes the solution once per grid
 * cell; the append functions then add their elements to one string. The frame turns metres into
 * pixels for all of them, so it must exist before anything is sampled or drawn. SVG paints in
 * document order, so the order of the append calls decides what covers what. The grid's peak
 * strength sets the scale for both the cell colours and the colour bar.
 */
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

// Two decimals are a hundredth of a pixel, which keeps the many coordinates short: 12.3456 gives
// "12.35".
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
    // Scales t to the four intervals between the five stops. For t = 0.6 this is 2.4, so i = 2 and
    // f = 0.4, and the result is "#39a77b".
    t = std::clamp(t, 0.0, 1.0) * (stops.size() - 1);
    // Capped at the last interval so that stops[i + 1] exists: t = 1 gives i = 3 and f = 1, which
    // is exactly the last stop.
    const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(t), stops.size() - 2);
    const double f = t - static_cast<double>(i);
    char b[16];
    std::snprintf(b, sizeof b, "#%02x%02x%02x",
                  static_cast<int>(stops[i][0] + f * (stops[i + 1][0] - stops[i][0])),
                  static_cast<int>(stops[i][1] + f * (stops[i + 1][1] - stops[i][1])),
                  static_cast<int>(stops[i][2] + f * (stops[i + 1][2] - stops[i][2])));
    return b;
}

// Tests a point against a trapezoid whose sides lean in linearly from the bottom width to the top
// width. With a width of 1.0 and a top width of 0.8, each side is inset by 0.05 at half height.
bool inside(const fields::conductor& c, double x, double y) {
    const double yt = c.y_bottom_m + c.thickness_m;
    if (y < c.y_bottom_m || y > yt) return false;
    // A conductor of zero thickness has no height to divide by; only points exactly at its bottom
    // can then be inside.
    const double s = c.thickness_m > 0 ? (y - c.y_bottom_m) / c.thickness_m : 0;
    const double inset = 0.5 * (c.width_m - c.top_width()) * s;
    return x >= c.x_left_m + inset && x <= c.x_left_m + c.width_m - inset;
}

// Where the picture lies: the cross-section's window in metres and its size in pixels.
struct frame {
    // y0 and ytop are the picture's lower and upper edges, while top is the height of the stack,
    // where a top plane begins. One scale serves both axes, so shapes keep their proportions. py
    // flips the axis because SVG's y grows downward: y0 lands at height_px and ytop at 0.
    double x0, x1, y0, ytop, top;
    double scale, width_px, height_px;
    double px(double x) const { return (x - x0) * scale; }
    double py(double y) const { return height_px - (y - y0) * scale; }
};

// The window: around the signals and the grounds near them, as far again as the stack is
// high, within the walls.
frame frame_of(const fields::cross_section& cs) {
    const double top = cs.stack_height_m();
    // Starting from an empty range lets the first signal set both ends. At least one signal is
    // needed, or the window stays infinite.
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
    // A ground widens the window by at most 4 h on a side, so a broad coplanar ground does not
    // shrink the strips to nothing. The window grows inside the loop, so the next ground is
    // measured from the widened edges.
    for (const fields::conductor& c : cs.conductors) {
        if (c.signal || c.x_left_m > x1 + near || c.x_left_m + c.width_m < x0 - near) continue;
        x0 = std::min(x0, std::max(c.x_left_m, x0 - near));
        x1 = std::max(x1, std::min(c.x_left_m + c.width_m, x1 + near));
    }
    // With h = 1 mm, a span of 2 mm gets a margin of 1.5 mm and a span of 20 mm one of 5 mm.
    const double margin = std::max(1.5 * h, 0.25 * (x1 - x0));
    x0 -= margin;
    x1 += margin;
    if (cs.walls) {
        // Nothing beyond a wall is drawn except a sliver of 0.05 h, which leaves room for the
        // wall's own line.
        x0 = std::max(x0, cs.walls->x_left_m - 0.05 * h);
        x1 = std::min(x1, cs.walls->x_right_m + 0.05 * h);
    }
    frame f{};
    f.x0 = x0;
    f.x1 = x1;
    f.top = top;
    // A plane ends the field, so a thin strip is enough to show its metal; without one the picture
    // leaves open space for the field below. The upper edge is chosen in the same way.
    f.y0 = cs.bottom_plane ? -0.08 * h : -0.8 * h;
    const double ytop = cs.top_plane ? top + 0.08 * h : y1 + 0.9 * h;
    f.width_px = 900;
    f.scale = f.width_px / (x1 - x0);
    // The cap cuts off the top of a tall window instead of squeezing it, and ytop is worked out
    // again to match. A window 10 mm wide has 90000 px/m: 5 mm of height takes 450 px, while 12 mm
    // would take 1080 px and is cut to 900 px, which is 10 mm.
    f.height_px = std::min(900.0, (ytop - f.y0) * f.scale);
    f.ytop = f.y0 + f.height_px / f.scale;
    return f;
}

// The field on a grid of cells, sampled at their centres, with the signals driven.
struct field_grid {
    // The vectors are stored row by row, i running to the right and j upward from the bottom edge.
    // A metal cell keeps 0 for potential and strength, so metal has to be checked before either is
    // used.
    int nx, ny;
    double dx, dy;
    std::vector<double> potential, strength;
    std::vector<char> metal;
    double peak = 0;
    std::size_t at(int i, int j) const { return static_cast<std::size_t>(j * nx + i); }
};

field_grid sample_field(const fields::cross_section& cs, const fields::level_solution& sol,
                        const Eigen::VectorXd& volts, const frame& f) {
    field_grid g;
    g.nx = 150;
    // Follows the picture's proportions so that cells come out about square: 450 px of height
    // gives 75 rows. A very flat picture still gets 20.
    g.ny = std::max(20, static_cast<int>(g.nx * f.height_px / f.width_px));
    g.dx = (f.x1 - f.x0) / g.nx;
    g.dy = (f.ytop - f.y0) / g.ny;
    g.potential.assign(static_cast<std::size_t>(g.nx * g.ny), 0);
    g.strength = g.potential;
    g.metal.assign(g.potential.size(), 0);
    for (int j = 0; j < g.ny; ++j) {
        for (int i = 0; i < g.nx; ++i) {
            const double x = f.x0 + (i + 0.5) * g.dx, y = f.y0 + (j + 0.5) * g.dy;
            const std::size_t k = g.at(i, j);
            // Heights count from the bottom of the stack, so a bottom plane fills everything below
            // 0 and a top plane everything above f.top.
            bool in_metal = (cs.bottom_plane && y < 0) || (cs.top_plane && y > f.top);
            for (const fields::conductor& c : cs.conductors)
                in_metal = in_metal || inside(c, x, y);
            g.metal[k] = in_metal;
            // Metal cells are not probed, so the peak comes from the field outside the conductors
            // alone.
            if (in_metal) continue;
            const fields::probe p = fields::probe_at(sol, volts, {x, y});
            g.potential[k] = p.potential_v;
            g.strength[k] = std::hypot(p.field_v_per_m.x, p.field_v_per_m.y);
            g.peak = std::max(g.peak, g.strength[k]);
        }
    }
    return g;
}

// The colour of a field strength: logarithmic over three decades below the peak.
double colour_position(double strength, double peak) {
    // The peak maps to 1, a tenth of it to 0.67, and a thousandth or less to 0. The peak must be
    // above zero.
    return 1 + std::log10(std::max(strength / peak, 1e-3)) / 3;
}

void append_field_cells(std::string& svg, const field_grid& g, const frame& f) {
    for (int j = 0; j < g.ny; ++j) {
        for (int i = 0; i < g.nx; ++i) {
            const std::size_t k = g.at(i, j);
            if (g.metal[k] || g.peak <= 0) continue;
            // SVG places a rectangle by its upper left corner, hence the row's upper edge at j +
            // 1. The extra 0.6 px makes neighbours overlap, so that no seams show between cells.
            svg += "<rect x=\"" + num(f.px(f.x0 + i * g.dx)) + "\" y=\"" +
                   num(f.py(f.y0 + (j + 1) * g.dy)) + "\" width=\"" + num(g.dx * f.scale + 0.6) +
                   "\" height=\"" + num(g.dy * f.scale + 0.6) + "\" fill=\"" +
                   colour(colour_position(g.strength[k], g.peak)) + "\"/>\n";
        }
    }
}

// Equipotentials by marching squares, every tenth of the potential range.
void append_equipotentials(std::string& svg, const field_grid& g, const frame& f, double vmin,
                           double vmax) {
    std::string lines;
    for (int level = 1; level < 10; ++level) {
        // The ends of the range are left out: 0 to 1 V gives 0.1 to 0.9 V, and -1 to 1 V gives
        // -0.8 to 0.8 V.
        const double v = vmin + (vmax - vmin) * level / 10.0;
        for (int j = 0; j + 1 < g.ny; ++j) {
            for (int i = 0; i + 1 < g.nx; ++i) {
                // The corners go round the square in order, so edge e joins corner e to corner (e
                // + 1) % 4; cx and cy list the same corners in units of a cell.
                const std::size_t k[4] = {g.at(i, j), g.at(i + 1, j), g.at(i + 1, j + 1),
                                          g.at(i, j + 1)};
                // A metal corner holds a filler 0 rather than its real potential and would draw
                // false lines, so the lines stop just short of the metal.
                if (g.metal[k[0]] || g.metal[k[1]] || g.metal[k[2]] || g.metal[k[3]]) continue;
                const double cx[4] = {0, 1, 1, 0}, cy[4] = {0, 0, 1, 1};
                std::vector<std::pair<double, double>> cut;
                for (int e = 0; e < 4; ++e) {
                    const double a = g.potential[k[e]] - v, b = g.potential[k[(e + 1) % 4]] - v;
                    // Only an edge whose ends lie on different sides of the level is cut, which
                    // also keeps a - b from being zero below. Ends of 0.25 and 0.45 V with a level
                    // of 0.3 V give t = 0.25.
                    if ((a < 0) == (b < 0)) continue;
                    const double t = a / (a - b);
                    cut.push_back({cx[e] + t * (cx[(e + 1) % 4] - cx[e]),
                                   cy[e] + t * (cy[(e + 1) % 4] - cy[e])});
                }
                // Going once round the square changes side an even number of times, so there are
                // 0, 2 or 4 cuts. Four cuts, at a saddle, become two segments paired in edge
                // order.
                for (std::size_t c = 0; c + 1 < cut.size(); c += 2) {
                    // The 0.5 is there because the samples sit at cell centres, not at cell
                    // corners.
                    auto X = [&](double u) { return num(f.px(f.x0 + (i + 0.5 + u) * g.dx)); };
                    auto Y = [&](double u) { return num(f.py(f.y0 + (j + 0.5 + u) * g.dy)); };
                    lines += "M" + X(cut[c].first) + " " + Y(cut[c].second) + "L" +
                             X(cut[c + 1].first) + " " + Y(cut[c + 1].second);
                }
            }
        }
    }
    svg += "<path d=\"" + lines +
           "\" stroke=\"white\" stroke-width=\"0.8\" fill=\"none\" "
           "stroke-opacity=\"0.8\"/>\n";
}

// Text that reads on any colour of the field: white with a thin black edge.
std::string label(double x, double y, const std::string& text, const char* anchor = "start") {
    return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" text-anchor=\"" + anchor +
           "\" fill=\"white\" stroke=\"black\" stroke-width=\"0.25\">" + xml_escaped(text) +
           "</text>\n";
}

// Each layer's boundary and its label: "core  εr 4.4, tan δ 0.02".
void append_layers(std::string& svg, const fields::cross_section& cs, const frame& f) {
    // Layers are stacked upward from 0 in list order, and each draws only its upper boundary.
    double y = 0;
    for (const fields::layer& l : cs.layers) {
        const double yb = y, yt = y + l.thickness_m;
        y = yt;
        svg += "<line x1=\"0\" x2=\"" + num(f.width_px) + "\" y1=\"" + num(f.py(yt)) + "\" y2=\"" +
               num(f.py(yt)) +
               "\" stroke=\"black\" stroke-width=\"0.6\" stroke-dasharray=\"4 3\"/>\n";
        char text[128];
        std::snprintf(text, sizeof text, "%s  \u03b5r %.3g, tan \u03b4 %.3g", l.name.c_str(),
                      l.material.er, l.material.tand);
        // The y of SVG text is its baseline; 4 px lower puts the letters about midway in the
        // layer.
        svg += label(6, 0.5 * (f.py(yb) + f.py(yt)) + 4, text);
    }
}

// The interfaces the solver holds (the mask's outline among them).
void append_interfaces(std::string& svg, const fields::level_solution& sol, const frame& f) {
    std::string outline;
    // Conductor panels come first in the mesh, so the loop starts behind them.
    for (int i = sol.mesh.conductor_panel_count; i < static_cast<int>(sol.mesh.panels.size());
         ++i) {
        const fields::panel& pn = sol.mesh.panels[i];
        // Drops panels wholly to the left or right of the window; one that crosses an edge is kept
        // whole.
        if (std::max(pn.a.x, pn.b.x) < f.x0 || std::min(pn.a.x, pn.b.x) > f.x1) continue;
        outline += "M" + num(f.px(pn.a.x)) + " " + num(f.py(pn.a.y)) + "L" + num(f.px(pn.b.x)) +
                   " " + num(f.py(pn.b.y));
    }
    svg += "<path d=\"" + outline + "\" stroke=\"black\" stroke-width=\"0.7\" fill=\"none\"/>\n";
}

// A conductor's name as the picture shows it: a pair's strips are "strip 1" and "strip 2".
std::string shown_name(const std::string& name) {
    // Only names made of digits alone change: "1" becomes "strip 1", while an empty name stays
    // empty.
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
        return "strip " + name;
    return name;
}

// The planes, the conductors with their names, and the walls.
void append_metal(std::string& svg, const fields::cross_section& cs, const frame& f) {
    if (cs.bottom_plane)
        svg += "<rect x=\"0\" y=\"" + num(f.py(0)) + "\" width=\"" + num(f.width_px) +
               "\" height=\"" + num(f.height_px - f.py(0)) + "\" fill=\"#b87333\"/>\n";
    if (cs.top_plane)
        svg += "<rect x=\"0\" y=\"0\" width=\"" + num(f.width_px) + "\" height=\"" +
               num(f.py(f.top)) + "\" fill=\"#b87333\"/>\n";
    for (const fields::conductor& c : cs.conductors) {
        const double inset = 0.5 * (c.width_m - c.top_width());
        // Drawn at least half a pixel thick, so that a strip of zero thickness can still be seen.
        const double yb = c.y_bottom_m, yt = yb + std::max(c.thickness_m, 0.5 / f.scale);
        // The corners run bottom left, bottom right, top right, top left, with the same inset that
        // inside() reaches at the top.
        svg += "<polygon points=\"" + num(f.px(c.x_left_m)) + "," + num(f.py(yb)) + " " +
               num(f.px(c.x_left_m + c.width_m)) + "," + num(f.py(yb)) + " " +
               num(f.px(c.x_left_m + c.width_m - inset)) + "," + num(f.py(yt)) + " " +
               num(f.px(c.x_left_m + inset)) + "," + num(f.py(yt)) + "\" fill=\"" +
               (c.signal ? "#e8a33d" : "#b87333") + "\" stroke=\"black\" stroke-width=\"0.5\">" +
               "<title>" + xml_escaped(c.name) + "</title></polygon>\n";
        const double centre = c.x_left_m + 0.5 * c.width_m;
        // A conductor that runs out of the window is named only if its centre is in view; the
        // tooltip above has its name in any case.
        if (!c.name.empty() && centre > f.x0 && centre < f.x1)
            svg += label(f.px(centre), f.py(yt) - 5, shown_name(c.name), "middle");
    }
    if (cs.walls) {
        for (double x : {cs.walls->x_left_m, cs.walls->x_right_m})
            svg += "<line x1=\"" + num(f.px(x)) + "\" x2=\"" + num(f.px(x)) + "\" y1=\"" +
                   num(f.py(f.top)) + "\" y2=\"" + num(f.py(0)) +
                   "\" stroke=\"#b87333\" stroke-width=\"3\"/>\n";
    }
}

// "2.5e+06" as "2.5e6", the way a colour bar's ends read.
std::string strength_text(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2g", v);
    std::string s = b;
    const std::size_t e = s.find("e+");
    // Removes the plus sign and the leading zeros of the exponent: "1e+10" becomes "1e10".
    // Negative exponents are left as they are.
    if (e != std::string::npos) s.erase(e + 1, s.find_first_not_of("+0", e + 1) - e - 1);
    return s;
}

// The colour bar of the field strength with its unit, under the picture: the three decades
// the colours span, with the value at each end and each decade.
void append_colour_bar(std::string& svg, const field_grid& g, double y) {
    const double x = 10, w = 240, h = 12;
    constexpr int steps = 48;
    // Each step takes the colour at its middle and is drawn 0.5 px too wide to hide the seams.
    for (int k = 0; k < steps; ++k)
        svg += "<rect x=\"" + num(x + w * k / steps) + "\" y=\"" + num(y) + "\" width=\"" +
               num(w / steps + 0.5) + "\" height=\"" + num(h) + "\" fill=\"" +
               colour((k + 0.5) / steps) + "\"/>\n";
    svg += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" +
           num(h) + "\" fill=\"none\" stroke=\"black\" stroke-width=\"0.5\"/>\n";
    // The ticks invert colour_position: a peak of 2.5e6 is labelled 2.5e3, 2.5e4, 2.5e5 and 2.5e6
    // from left to right.
    for (int decade = 0; decade <= 3; ++decade) {
        const double tx = x + w * decade / 3;
        svg += "<line x1=\"" + num(tx) + "\" x2=\"" + num(tx) + "\" y1=\"" + num(y + h) +
               "\" y2=\"" + num(y + h + 4) + "\" stroke=\"black\" stroke-width=\"0.8\"/>\n";
        svg += "<text x=\"" + num(tx) + "\" y=\"" + num(y + h + 15) +
               "\" text-anchor=\"middle\" font-size=\"10\">" +
               strength_text(g.peak * std::pow(10.0, decade - 3)) + "</text>\n";
    }
    svg += "<text x=\"" + num(x + w + 8) + "\" y=\"" + num(y + 10) +
           "\">|E| in V/m: the colour, over three decades below its peak</text>\n";
}

} // namespace

std::string field_picture_svg(const fields::cross_section& cs, const fields::field_solution& s) {
    const fields::level_solution& sol = s.finest();
    const int ns = static_cast<int>(sol.signals.size());
    Eigen::VectorXd volts = Eigen::VectorXd::Zero(ns);
    // The solution must have at least one signal, as the first is always driven.
    volts(0) = 1;
    if (ns == 2) volts(1) = -1;
    const double vmax = 1, vmin = ns == 2 ? -1 : 0;
    const frame f = frame_of(cs);
    const field_grid g = sample_field(cs, sol, volts, f);

    // Height in pixels of the strip below the picture that holds the colour bar, the scale bar and
    // the text.
    const double legend = 75;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(f.width_px) +
                      "\" height=\"" + num(f.height_px + legend) + "\" viewBox=\"0 0 " +
                      num(f.width_px) + " " + num(f.height_px + legend) +
                      "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    // The field goes first as the background and the metal last, so that conductors cover the
    // cells and lines that reach under their edges.
    append_field_cells(svg, g, f);
    append_equipotentials(svg, g, f, vmin, vmax);
    append_layers(svg, cs, f);
    append_interfaces(svg, sol, f);
    append_metal(svg, cs, f);
    // Without any field there is no peak to label the bar with.
    if (g.peak > 0) append_colour_bar(svg, g, f.height_px + 10);
    // The scale bar and what the lines are.
    const double bar = std::pow(10, std::floor(std::log10((f.x1 - f.x0) / 4)));
    const double y = f.height_px + 58;
    svg += "<line x1=\"10\" x2=\"" + num(10 + bar * f.scale) + "\" y1=\"" + num(y) + "\" y2=\"" +
           num(y) + "\" stroke=\"black\" stroke-width=\"2\"/>\n";
    char text[160];
    // The spacing named here is a tenth of the driven range and must agree with the levels in
    // append_equipotentials.
    std::snprintf(text, sizeof text, "%g mm.  Lines: every %s of the potential (%s).", bar * 1e3,
                  ns == 2 ? "0.2 V" : "0.1 V",
                  ns == 2 ? "+1 V and -1 V on the two signals" : "1 V on the first signal");
    svg += "<text x=\"" + num(20 + bar * f.scale) + "\" y=\"" + num(y + 4) + "\">" +
           xml_escaped(text) + "</text>\n</svg>\n";
    return svg;
}

std::optional<run_failure> write_field_picture(const std::string& path,
                                               const fields::cross_section& cs,
                                               const fields::field_solution& s, int dpi) {
    plot_file_kind kind = plot_file_kind::svg;
    // Checked before the drawing is made, so a refused name costs no field sampling.
    if (auto f = check_plot_file_name("--picture", path, kind)) return f;
    return write_plot_file(path, kind, field_picture_svg(cs, s), dpi);
}

} // namespace mline
