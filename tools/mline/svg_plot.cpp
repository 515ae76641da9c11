/*
 * Draws a set of series over one swept quantity as the text of an SVG picture. The finite values
 * give the span of each axis, the spans are widened where they are empty, and the value axis is
 * rounded outward to its ticks. Two axis objects then map values to pixels for the grid, the
 * labels and the curves alike, so these stay aligned. The text is built in painting order:
 * background, grid, frame, then each series with its legend entry, later elements covering earlier
 * ones.
 */
#include "tools/mline/svg_plot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mline {

namespace {

// The picture size is written out again as 800 and 500 in the svg and background elements of
// render_svg_plot, so a change here must be made there too.
constexpr double width = 800, height = 500;
// These margins leave a frame from x 90 to 770 and from y 50 to 430.
constexpr double left = 90, right = 30, top = 50, bottom = 70;
constexpr const char* palette[] = {"#1f77b4", "#d62728", "#2ca02c",
                                   "#9467bd", "#ff7f0e", "#8c564b"};

// Titles, axis labels and series names pass through here, because a bare & or < in them would make
// the XML malformed.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Ticks come from repeated addition, so the one at zero may be a tiny residue; it is shown as 0
// and not as something like 2.776e-17.
std::string tick_label(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", std::fabs(v) < 1e-12 ? 0.0 : v);
    return buf;
}

// Linear or logarithmic mapping from a value to a pixel. It needs lo and hi to differ, and both to
// be positive when log is set. pixel_lo may exceed pixel_hi, as it does on the value axis. On a
// log axis from 1e9 to 1e11 over pixels 90 to 770, 1e10 lands at 430.
struct axis {
    double lo, hi;
    bool log;
    double pixel_lo, pixel_hi;
    double map(double v) const {
        const double a = log ? std::log10(lo) : lo;
        const double b = log ? std::log10(hi) : hi;
        const double x = log ? std::log10(v) : v;
        return pixel_lo + (x - a) / (b - a) * (pixel_hi - pixel_lo);
    }
};

// Widens a degenerate or non-finite span so that the axis can be drawn.
void widen(double& lo, double& hi, bool log) {
    // A value axis without any finite value arrives with its starting infinities and is shown from
    // 0 to 1.
    if (!std::isfinite(lo) || !std::isfinite(hi)) lo = 0, hi = 1;
    if (lo == hi) {
        // Halving and doubling keeps both ends positive and the value in the middle of a log axis:
        // 1e9 becomes 5e8 to 2e9.
        if (log)
            lo /= 2, hi *= 2;
        else {
            // A tenth to each side, so 50 becomes 45 to 55; zero has no tenth and becomes -1 to 1.
            const double d = lo == 0 ? 1 : std::fabs(lo) * 0.1;
            lo -= d;
            hi += d;
        }
    }
}

// Powers of ten inside the range, with a slight tolerance so that rounding does not lose an end
// that is itself a power.
std::vector<double> log_ticks(double lo, double hi) {
    std::vector<double> ticks;
    for (double e = std::floor(std::log10(lo)); e <= std::ceil(std::log10(hi)); ++e) {
        const double v = std::pow(10.0, e);
        if (v >= lo * (1 - 1e-12) && v <= hi * (1 + 1e-12)) ticks.push_back(v);
    }
    // A wider range can also hold a single power: 2e9 to 5e10 contains just 1e10 and gets linear
    // ticks too.
    if (ticks.size() < 2) { // less than a decade: use the linear ticks
        return linear_ticks(lo, hi, 6);
    }
    return ticks;
}

} // namespace

// Needs hi above lo, since the logarithm of a zero step is not finite; render_svg_plot widens its
// spans first. For 0 to 47 with a target of 6, raw is 7.83 and the magnitude 1, so the step
// becomes 10 and the ticks are 0, 10, 20, 30, 40.
std::vector<double> linear_ticks(double lo, double hi, int target_count) {
    const double raw = (hi - lo) / std::max(1, target_count);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * magnitude;
        if (step >= raw) break;
    }
    std::vector<double> ticks;
    // The tolerance of 1e-9 of a step keeps an end tick that rounding has pushed just outside the
    // range.
    for (double t = std::ceil(lo / step - 1e-9) * step; t <= hi + step * 1e-9; t += step)
        ticks.push_back(t);
    return ticks;
}

std::string render_svg_plot(const plot_data& plot) {
    double x_lo = INFINITY, x_hi = -INFINITY, y_lo = INFINITY, y_hi = -INFINITY;
    // Zero and negative values have no place on a log axis, so they must not set its limits; the
    // series loop leaves the same points out.
    for (double v : plot.x)
        if (std::isfinite(v) && (!plot.x_log || v > 0))
            x_lo = std::min(x_lo, v), x_hi = std::max(x_hi, v);
    for (const plot_series& s : plot.series)
        for (double v : s.y)
            if (std::isfinite(v)) y_lo = std::min(y_lo, v), y_hi = std::max(y_hi, v);
    widen(x_lo, x_hi, plot.x_log);
    widen(y_lo, y_hi, false);
    // Round the value axis out to its ticks.
    std::vector<double> y_ticks = linear_ticks(y_lo, y_hi, 6);
    const double y_step = y_ticks.size() > 1 ? y_ticks[1] - y_ticks[0] : 1;
    // With 46 to 104 the step is 10 and the axis grows to 40 to 110. The ticks are then computed
    // afresh and may get a coarser step, here 20.
    y_lo = std::min(y_lo, std::floor(y_lo / y_step + 1e-9) * y_step);
    y_hi = std::max(y_hi, std::ceil(y_hi / y_step - 1e-9) * y_step);
    y_ticks = linear_ticks(y_lo, y_hi, 6);

    const axis xa{x_lo, x_hi, plot.x_log, left, width - right};
    // SVG y grows downward, so the low end of the axis is given the larger pixel value.
    const axis ya{y_lo, y_hi, false, height - bottom, top};
    const std::vector<double> x_ticks =
        plot.x_log ? log_ticks(x_lo, x_hi) : linear_ticks(x_lo, x_hi, 8);

    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"500\" "
           "viewBox=\"0 0 800 500\" font-family=\"sans-serif\" font-size=\"13\">\n";
    svg += "<rect width=\"800\" height=\"500\" fill=\"white\"/>\n";
    svg += "<text x=\"400\" y=\"28\" text-anchor=\"middle\" font-size=\"16\">" +
           escaped(plot.title) + "</text>\n";
    // Grid and ticks.
    for (double t : x_ticks) {
        const std::string px = number(xa.map(t));
        svg += "<line x1=\"" + px + "\" y1=\"" + number(top) + "\" x2=\"" + px + "\" y2=\"" +
               number(height - bottom) + "\" stroke=\"#dddddd\"/>\n";
        svg += "<line x1=\"" + px + "\" y1=\"" + number(height - bottom) + "\" x2=\"" + px +
               "\" y2=\"" + number(height - bottom + 6) + "\" stroke=\"black\"/>\n";
        svg += "<text x=\"" + px + "\" y=\"" + number(height - bottom + 22) +
               "\" text-anchor=\"middle\">" + tick_label(t) + "</text>\n";
    }
    for (double t : y_ticks) {
        const std::string py = number(ya.map(t));
        svg += "<line x1=\"" + number(left) + "\" y1=\"" + py + "\" x2=\"" + number(width - right) +
               "\" y2=\"" + py + "\" stroke=\"#dddddd\"/>\n";
        svg += "<line x1=\"" + number(left - 6) + "\" y1=\"" + py + "\" x2=\"" + number(left) +
               "\" y2=\"" + py + "\" stroke=\"black\"/>\n";
        svg += "<text x=\"" + number(left - 10) + "\" y=\"" + number(ya.map(t) + 4) +
               "\" text-anchor=\"end\">" + tick_label(t) + "</text>\n";
    }
    // Axes and their labels.
    svg += "<rect x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" +
           number(width - left - right) + "\" height=\"" + number(height - top - bottom) +
           "\" fill=\"none\" stroke=\"black\"/>\n";
    svg += "<text x=\"" + number((left + width - right) / 2) + "\" y=\"" + number(height - 20) +
           "\" text-anchor=\"middle\">" + escaped(plot.x_label) + "</text>\n";
    svg += "<text transform=\"translate(22 " + number((top + height - bottom) / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">" + escaped(plot.y_label) + "</text>\n";
    // The series, each a polyline broken where a value is not finite.
    for (std::size_t k = 0; k < plot.series.size(); ++k) {
        // Colours repeat from the seventh series on.
        const char* colour = palette[k % std::size(palette)];
        std::string points;
        auto flush = [&] {
            if (!points.empty())
                svg += "<polyline fill=\"none\" stroke=\"" + std::string(colour) +
                       "\" stroke-width=\"2\" points=\"" + points + "\"/>\n";
            points.clear();
        };
        const plot_series& s = plot.series[k];
        for (std::size_t i = 0; i < plot.x.size() && i < s.y.size(); ++i) {
            if (!std::isfinite(s.y[i]) || !std::isfinite(plot.x[i]) ||
                (plot.x_log && plot.x[i] <= 0)) {
                flush();
                continue;
            }
            if (!points.empty()) points += ' ';
            points += number(xa.map(plot.x[i])) + "," + number(ya.map(s.y[i]));
        }
        // A polyline of one point has no length to stroke, so a one-value plot gets a dot. This
        // must come before the flush, which empties points.
        if (plot.x.size() == 1 && !points.empty())
            svg += "<circle cx=\"" + number(xa.map(plot.x[0])) + "\" cy=\"" +
                   number(ya.map(s.y[0])) + "\" r=\"3\" fill=\"" + colour + "\"/>\n";
        flush();
        // Legend entry, top right inside the frame.
        const double ly = top + 18 + 18 * static_cast<double>(k);
        svg += "<line x1=\"" + number(width - right - 190) + "\" y1=\"" + number(ly - 4) +
               "\" x2=\"" + number(width - right - 165) + "\" y2=\"" + number(ly - 4) +
               "\" stroke=\"" + colour + "\" stroke-width=\"2\"/>\n";
        svg += "<text x=\"" + number(width - right - 158) + "\" y=\"" + number(ly) + "\">" +
               escaped(s.name) + "</text>\n";
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace mline
