/*
 * Draws the chart in two stages: layout_smith fixes the geometry in pixels from the title and
 * legend texts, and render_smith_chart draws on an svg_canvas with it. Grid, rim, trace, end
 * markers and legend follow in that order, so the trace covers the grid and the markers cover the
 * trace. Both stages take their rows from legend_lines, which keeps the measured box in step with
 * what is written in it.
 */
#include "plot/smith_chart.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plot/plot_svg.hpp"
#include "plot/plot_text.hpp"

namespace mline {

namespace {

constexpr double font = 13, title_font = 16, title_line = 20, margin = 16;
constexpr double chart_diameter = 440, rim_room = 30; // the reactance labels sit on the rim
constexpr double legend_row = 18, swatch = 30;
constexpr double grid_values[] = {0.2, 0.5, 1, 2, 5};

std::string number_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Six significant digits without trailing zeros: 2.45e9 gives "2.45 GHz".
std::string frequency_text(double f_hz) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.6g GHz", f_hz * 1e-9);
    return buf;
}

// Four rows with frequencies, two without. The renderer goes by their positions, so the order
// matters. The "o" and "[]" count in the measured width, but the renderer draws shapes in their
// place.
std::vector<std::string> legend_lines(const smith_data& c) {
    std::vector<std::string> lines = {c.name};
    if (!c.f_hz.empty()) {
        lines.push_back("o  " + frequency_text(c.f_hz.front()));
        lines.push_back("[]  " + frequency_text(c.f_hz.back()));
    }
    lines.push_back("Z normalised to " + number_text(c.zref_ohm) + " ohm");
    return lines;
}

} // namespace

smith_layout layout_smith(const smith_data& c) {
    smith_layout l{};
    double text = 0;
    for (const std::string& s : legend_lines(c))
        text = std::max(text, text_width_px(s, font));
    // Left pad, swatch, gap, text, right pad: a text of 100 px gives a box 158 wide and a picture
    // 706 wide.
    const double legend_w = 10 + swatch + 8 + text + 10;
    const double legend_h = 8 + legend_row * 4 + 4;
    l.width = margin + rim_room + chart_diameter + rim_room + margin + legend_w + margin;
    // The width must be known before the title is wrapped, and the number of title lines before
    // the height and the centre are set.
    l.title_lines = wrap_text(c.title, title_font, l.width - 2 * margin);
    const double top = margin + title_line * static_cast<double>(l.title_lines.size()) + 12;
    l.height = top + rim_room + chart_diameter + rim_room + margin;
    l.radius = chart_diameter / 2;
    l.cx = margin + rim_room + l.radius;
    l.cy = top + rim_room + l.radius;
    l.legend = {l.width - margin - legend_w, top + rim_room, legend_w, legend_h};
    return l;
}

std::string render_smith_chart(const smith_data& c) {
    const smith_layout l = layout_smith(c);
    const double R = l.radius;
    // SVG's y grows downwards, so the imaginary part is subtracted: 0 is the centre, 1 the right
    // end of the rim and j its top.
    const auto map = [&](std::complex<double> g) {
        return std::pair{l.cx + g.real() * R, l.cy - g.imag() * R};
    };
    svg_canvas svg(l.width, l.height);
    for (std::size_t i = 0; i < l.title_lines.size(); ++i)
        svg.text(l.width / 2, margin + title_line * static_cast<double>(i + 1) - 4,
                 l.title_lines[i], text_anchor::middle, title_font);

    const stroke_style grid{"#bbbbbb"}, ink{};
    svg.clip_circle("chart", l.cx, l.cy, R);
    // The reactance circles reach beyond the unit circle; the clip cuts them to arcs. It ends
    // before the labels, some of which lie outside the rim.
    svg.begin_clip("chart");
    // Constant resistance r: centre r/(1+r) on the real axis, radius 1/(1+r).
    for (double r : grid_values) {
        // For r = 1 both are 0.5: with R = 220 the circle is centred 110 px right of the middle
        // and runs from there to the rim.
        const double centre = r / (1 + r), radius = 1 / (1 + r);
        svg.circle(l.cx + centre * R, l.cy, radius * R, "none", grid);
    }
    // Constant reactance x: centre 1 + j/x, radius 1/|x|, inside the unit circle.
    for (double x : grid_values) {
        for (double sign : {1.0, -1.0}) {
            const double xs = sign * x;
            // The sign moves the centre above or below the axis and leaves the radius positive: x
            // = 2 gives a centre 110 px above the axis and a radius of 110.
            const double radius = 1 / x;
            svg.circle(l.cx + R, l.cy - R / xs, radius * R, "none", grid);
        }
    }
    svg.end_clip();
    // Labels stand where a circle crosses the axis on its left, at (r - 1) / (r + 1): the middle
    // for r = 1.
    for (double r : grid_values)
        svg.text(l.cx + (r - 1) / (r + 1) * R + 3, l.cy - 4, number_text(r), text_anchor::start,
                 10);
    for (double x : grid_values) {
        for (double sign : {1.0, -1.0}) {
            const double xs = sign * x;
            // The arc meets the rim at (x² - 1 + 2jx) / (x² + 1).
            const std::complex<double> rim((xs * xs - 1) / (xs * xs + 1), 2 * xs / (xs * xs + 1));
            // 7% beyond the rim is about 15 px, within rim_room.
            const auto [px_, py_] = map(rim * 1.07);
            svg.text(px_, py_ + 4, (sign > 0 ? "+j" : "-j") + number_text(x), text_anchor::middle,
                     10);
        }
    }
    svg.line(l.cx - R, l.cy, l.cx + R, l.cy, grid);
    svg.circle(l.cx, l.cy, R, "none", ink);

    // The trace, in the chart; broken where a value is missing.
    const stroke_style trace{plot_colour(0), 2};
    std::vector<std::pair<double, double>> points;
    // Runs one step past the end so that the last run is drawn too. With five values and the third
    // missing, the polylines hold points 0-1 and 3-4.
    for (std::size_t i = 0; i <= c.gamma.size(); ++i) {
        if (i < c.gamma.size() && std::isfinite(c.gamma[i].real()) &&
            std::isfinite(c.gamma[i].imag())) {
            points.push_back(map(c.gamma[i]));
            continue;
        }
        svg.polyline(points, trace, "chart");
        points.clear();
    }
    // The markers belong to the first and last values themselves: if one is not finite its marker
    // is left out, not moved to a neighbour.
    if (!c.gamma.empty()) {
        const auto [x0, y0] = map(c.gamma.front());
        const auto [x1, y1] = map(c.gamma.back());
        if (std::isfinite(x0) && std::isfinite(y0))
            svg.circle(x0, y0, 4.5, "white", {plot_colour(0), 2});
        if (std::isfinite(x1) && std::isfinite(y1))
            svg.rect(x1 - 4, y1 - 4, 8, 8, "white", {plot_colour(0), 2});
    }

    // The legend, right of the chart.
    const pixel_rect& g = l.legend;
    svg.rect(g.x, g.y, g.w, g.h, "white", {"#888888"});
    const std::vector<std::string> lines = legend_lines(c);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // The middle of the row: 17 px below the box's top for k = 0 and 71 for k = 3, in a box 84
        // high. The texts add 4.5 because SVG places them by their baseline.
        const double y = g.y + 8 + legend_row * static_cast<double>(k) + legend_row / 2;
        const double sx = g.x + 10;
        // Without frequencies row 1 is the normalisation line, so the marker rows also test f_hz
        // and it falls through to the last branch.
        if (k == 0) {
            svg.line(sx, y, sx + swatch, y, trace);
            svg.text(sx + swatch + 8, y + 4.5, lines[k], text_anchor::start, font);
        } else if (k == 1 && c.f_hz.size()) {
            svg.circle(sx + swatch / 2, y, 4.5, "white", {plot_colour(0), 2});
            svg.text(sx + swatch + 8, y + 4.5, frequency_text(c.f_hz.front()), text_anchor::start,
                     font);
        } else if (k == 2 && c.f_hz.size()) {
            svg.rect(sx + swatch / 2 - 4, y - 4, 8, 8, "white", {plot_colour(0), 2});
            svg.text(sx + swatch + 8, y + 4.5, frequency_text(c.f_hz.back()), text_anchor::start,
                     font);
        } else {
            svg.text(sx, y + 4.5, lines[k], text_anchor::start, font);
        }
    }
    return svg.finish();
}

} // namespace mline
