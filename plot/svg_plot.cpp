/*
 * Turns sampled series into the text of one SVG picture. The layout comes first, because the
 * margins depend on the measured widths of tick labels and legend names; the drawing then reads
 * the frame and the legend box from it. Both steps get the value axes from the same span
 * functions, so the room kept for labels fits the labels drawn. Drawing runs from back to front:
 * title, grid and ticks, frame border, clipped curves, legend. Nothing is kept between calls.
 */
#include "plot/svg_plot.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "plot/plot_axis.hpp"
#include "plot/plot_svg.hpp"
#include "plot/plot_text.hpp"

namespace mline {

namespace {

constexpr double font = 13, title_font = 16, title_line = 20;
constexpr double base_width = 900, base_height = 540;
constexpr double margin = 16, tick_length = 6, label_gap = 8, axis_title_room = 20;
constexpr double legend_row = 18, swatch = 30;
// The frame never gets smaller than this: wide labels, long names or many title lines enlarge the
// picture instead.
constexpr double min_frame_width = 480, min_frame_height = 300;
constexpr double bottom_room = 64; // tick labels, the x label and the margin

// The size is tied to plot_colour_count, so a colour added here needs that constant raised too.
constexpr std::array<std::string_view, plot_colour_count> palette = {
    "#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
    "#8c564b", "#e377c2", "#17becf", "#bcbd22", "#393b79"};
constexpr std::array<std::string_view, 4> dashes = {"", "9 5", "2 4", "9 4 2 4"};

// Zero and negative values have no logarithm, so on a log axis they count as missing, both for the
// span and for the curves.
bool usable_x(const plot_data& p, double x) {
    return std::isfinite(x) && (!p.x_log || x > 0);
}

// A chosen range that starts at zero or below cannot serve a log axis and gives way to the data's
// span. With no usable sample, fit_axis receives lo = inf and hi = -inf.
axis_span x_span(const plot_data& p) {
    if (p.x_range && (!p.x_log || p.x_range->lo > 0))
        return fit_axis(p.x_range->lo, p.x_range->hi, p.x_log, false);
    double lo = INFINITY, hi = -INFINITY;
    for (const plot_series& s : p.series)
        for (double x : s.x)
            if (usable_x(p, x)) lo = std::min(lo, x), hi = std::max(hi, x);
    return fit_axis(lo, hi, p.x_log, false);
}

// A sample counts only if its x is usable too, so a point that cannot be drawn does not stretch
// the axis. Samples outside a chosen x range still count.
axis_span y_span(const plot_data& p, int axis) {
    if (const auto& r = p.y_range[axis]) return fit_axis(r->lo, r->hi, false, false);
    double lo = INFINITY, hi = -INFINITY;
    for (const plot_series& s : p.series) {
        if (s.axis != axis) continue;
        for (std::size_t i = 0; i < s.y.size() && i < s.x.size(); ++i)
            if (std::isfinite(s.y[i]) && usable_x(p, s.x[i]))
                lo = std::min(lo, s.y[i]), hi = std::max(hi, s.y[i]);
    }
    return fit_axis(lo, hi, false, true);
}

double label_width(const tick_label& l) {
    return text_width_px(l.text, font) + text_width_px(l.exponent, 0.75 * font);
}

double widest_label(const axis_ticks& t) {
    double w = 0;
    for (const tick_label& l : t.labels)
        w = std::max(w, label_width(l));
    return w;
}

// Both a label and a series on axis 1 are needed; a label alone would reserve room for an axis
// without curves.
bool has_right_axis(const plot_data& p) {
    if (p.y_label[1].empty()) return false;
    for (const plot_series& s : p.series)
        if (s.axis == 1) return true;
    return false;
}

} // namespace

// The index wraps round, so 12 gives the same colour as 2. Casting before the modulo keeps a
// negative index within the array.
std::string_view plot_colour(int k) {
    return palette[static_cast<std::size_t>(k) % palette.size()];
}

// The order matters: the label and legend widths fix the picture's width, the title wraps to that
// width, its line count fixes the top of the frame, and the top fixes the height.
plot_layout layout_plot(const plot_data& plot) {
    plot_layout l{};
    l.right_axis = has_right_axis(plot);
    // From the picture's edge inwards: 16 + 20 + 8 + label + 8 + 6, so a widest label of 30 px
    // puts the frame at x = 88.
    const double left_room = margin + axis_title_room + label_gap +
                             widest_label(ticks_of(y_span(plot, 0))) + label_gap + tick_length;
    const double right_room = l.right_axis ? tick_length + label_gap +
                                                 widest_label(ticks_of(y_span(plot, 1))) +
                                                 label_gap + axis_title_room
                                           : 0;
    double legend_text = 0;
    for (const plot_series& s : plot.series)
        legend_text = std::max(legend_text, text_width_px(s.name, font));
    const double legend_w = 10 + swatch + 8 + legend_text + 10;
    const double legend_h = 8 + legend_row * static_cast<double>(plot.series.size()) + 4;

    // With 88 px on the left, no right axis and a legend of 158 px the sum is 758, so the base
    // width of 900 holds and the frame takes the 622 px left over.
    l.width =
        std::max(base_width, left_room + min_frame_width + right_room + margin + legend_w + margin);
    l.title_lines = wrap_text(plot.title, title_font, l.width - 2 * margin);
    const double top = margin + title_line * static_cast<double>(l.title_lines.size()) + 12;
    // The legend can decide the height: 30 series need 552 px, which under a single title line
    // (top = 48) makes 48 + 552 + 64 = 664.
    l.height =
        std::max({base_height, top + min_frame_height + bottom_room, top + legend_h + bottom_room});
    l.frame = {left_room, top, l.width - left_room - right_room - margin - legend_w - margin,
               l.height - top - bottom_room};
    l.legend = {l.width - margin - legend_w, top, legend_w, legend_h};
    return l;
}

std::string render_svg_plot(const plot_data& plot) {
    const plot_layout l = layout_plot(plot);
    const pixel_rect& f = l.frame;
    const axis_span xs = x_span(plot);
    const axis_span ys[2] = {y_span(plot, 0), y_span(plot, 1)};
    const auto map_x = [&](double x) { return f.x + xs.fraction(x) * f.w; };
    // SVG's y grows downwards, so fraction 0 lands on the frame's bottom edge and fraction 1 on
    // its top.
    const auto map_y = [&](int axis, double y) { return f.y + f.h - ys[axis].fraction(y) * f.h; };
    const stroke_style grid{"#dddddd"}, minor_grid{"#eeeeee"}, ink{};

    svg_canvas svg(l.width, l.height);
    for (std::size_t i = 0; i < l.title_lines.size(); ++i)
        svg.text(l.width / 2, margin + title_line * static_cast<double>(i + 1) - 4,
                 l.title_lines[i], text_anchor::middle, title_font);

    // The x axis: grid, ticks and labels.
    const axis_ticks xt = ticks_of(xs);
    const double bottom = f.y + f.h;
    // Minor lines are drawn before the major ones, so the darker major grid lies over them; their
    // ticks are half as long and carry no label.
    for (double v : xt.minor) {
        const double x = map_x(v);
        svg.line(x, f.y, x, bottom, minor_grid);
        svg.line(x, bottom, x, bottom + tick_length / 2, ink);
    }
    for (std::size_t i = 0; i < xt.major.size(); ++i) {
        const double x = map_x(xt.major[i]);
        svg.line(x, f.y, x, bottom, grid);
        svg.line(x, bottom, x, bottom + tick_length, ink);
        svg.label(x, bottom + tick_length + 16, xt.labels[i], text_anchor::middle, font);
    }
    svg.text(f.x + f.w / 2, l.height - 18, plot.x_label, text_anchor::middle, font);

    // The value axes: the left one draws the grid.
    for (int axis = 0; axis < (l.right_axis ? 2 : 1); ++axis) {
        const axis_ticks yt = ticks_of(ys[axis]);
        const double edge = axis == 0 ? f.x : f.x + f.w;
        // The direction away from the frame. Ticks and labels are offset by it, and the text
        // anchor follows, so long labels grow outwards and not into the plot.
        const double out = axis == 0 ? -1 : 1;
        for (std::size_t i = 0; i < yt.major.size(); ++i) {
            const double y = map_y(axis, yt.major[i]);
            if (axis == 0) svg.line(f.x, y, f.x + f.w, y, grid);
            svg.line(edge, y, edge + out * tick_length, y, ink);
            svg.label(edge + out * (tick_length + label_gap), y + 4.5, yt.labels[i],
                      axis == 0 ? text_anchor::end : text_anchor::start, font);
        }
        // The left title sits at a fixed distance from the picture's edge, the right one beyond
        // its widest label. The terms mirror those of right_room in layout_plot; change both
        // together.
        const double title_x = axis == 0 ? margin + axis_title_room / 2 + 5
                                         : f.x + f.w + tick_length + label_gap + widest_label(yt) +
                                               label_gap + axis_title_room / 2 - 5;
        svg.text(title_x, f.y + f.h / 2, plot.y_label[axis], text_anchor::middle, font,
                 axis == 0 ? -90 : 90);
    }
    svg.rect(f.x, f.y, f.w, f.h, "none", ink);

    // The curves, each a polyline broken where a value is missing, kept inside the frame.
    svg.clip_rect("frame", f.x, f.y, f.w, f.h);
    for (const plot_series& s : plot.series) {
        const int axis = l.right_axis ? s.axis : 0;
        const stroke_style style{plot_colour(s.colour), 2,
                                 dashes[static_cast<std::size_t>(s.dash) % dashes.size()]};
        std::vector<std::pair<double, double>> points;
        // The index runs one past the last sample, where ok is false, so the last run of points is
        // drawn by the same code as a run ended by a gap. For y = 1, 2, nan, 4 the gap draws a
        // line through two points, and the extra step draws the fourth as a dot.
        for (std::size_t i = 0; i <= s.x.size() && i <= s.y.size(); ++i) {
            const bool ok =
                i < s.x.size() && i < s.y.size() && usable_x(plot, s.x[i]) && std::isfinite(s.y[i]);
            if (ok) {
                points.emplace_back(map_x(s.x[i]), map_y(axis, s.y[i]));
                continue;
            }
            // A single point makes no line, so it becomes a dot. The circle is not given the clip
            // name, hence the test against the frame by hand.
            const bool inside = points.size() == 1 && points[0].first >= f.x &&
                                points[0].first <= f.x + f.w && points[0].second >= f.y &&
                                points[0].second <= f.y + f.h;
            if (inside)
                svg.circle(points[0].first, points[0].second, 3, style.colour, {"none"});
            else if (points.size() > 1)
                svg.polyline(points, style, "frame");
            points.clear();
        }
    }

    // The legend, right of the frame.
    const pixel_rect& g = l.legend;
    svg.rect(g.x, g.y, g.w, g.h, "white", {"#888888"});
    for (std::size_t k = 0; k < plot.series.size(); ++k) {
        const plot_series& s = plot.series[k];
        // The middle of row k: 17 px below the box's top for the first series, 35 for the second.
        // The offsets here must agree with legend_w and legend_h in layout_plot.
        const double y = g.y + 8 + legend_row * static_cast<double>(k) + legend_row / 2;
        svg.line(
            g.x + 10, y, g.x + 10 + swatch, y,
            {plot_colour(s.colour), 2, dashes[static_cast<std::size_t>(s.dash) % dashes.size()]});
        svg.text(g.x + 10 + swatch + 8, y + 4.5, s.name, text_anchor::start, font);
    }
    return svg.finish();
}

} // namespace mline
