/*
 * Turns a set of samples into an SVG histogram. The finite samples fix the range that is split
 * into bins, while the nominal value and limits may widen only the axis drawn around it. Ticks are
 * computed before the frame, because the width of the count labels and of the legend decides how
 * much room the frame gets. Drawing then goes from back to front: title, grid and ticks, bars,
 * marks, frame and legend.
 */
#include "plot/histogram.hpp"

#include <algorithm>
#include <cmath>

#include "plot/plot_axis.hpp"
#include "plot/plot_svg.hpp"
#include "plot/plot_text.hpp"
#include "plot/svg_plot.hpp"

namespace mline {

namespace {

constexpr double font = 13, title_font = 16, title_line = 20;
constexpr double width = 900, height = 540;
constexpr double margin = 16, tick_length = 6, label_gap = 8, axis_title_room = 20;
// The 64 pixels below the frame hold the ticks, their labels with the baseline 22 pixels under the
// frame, and the axis title 18 pixels above the picture's edge.
constexpr double legend_row = 18, swatch = 30, bottom_room = 64;
constexpr std::string_view limit_colour = "#d62728";

// The name is owned since it can be built at run time; colour and dash are views, so their text
// must outlive the legend. bar selects a filled swatch instead of a line sample.
struct legend_entry {
    std::string name;
    std::string_view colour;
    std::string_view dash;
    bool bar;
};

} // namespace

// For 100 samples, 2 * 4.64 = 9.28 rounds up to 10 bins; an empty set still gets 5.
std::size_t histogram_bins(std::size_t n) {
    const double rice = 2 * std::cbrt(static_cast<double>(n));
    return std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(rice)), 5, 60);
}

// Needs bins >= 1, since bins - 1 is the last index.
std::vector<std::size_t> bin_counts(const std::vector<double>& values, double lo, double hi,
                                    std::size_t bins) {
    std::vector<std::size_t> counts(bins);
    const double step = (hi - lo) / static_cast<double>(bins);
    for (double v : values) {
        // The negated test also drops NaN, which fails both comparisons.
        if (!(v >= lo && v <= hi)) continue;
        // With zero width every accepted value goes to bin 0, avoiding a division by zero.
        auto b = step > 0 ? static_cast<std::size_t>((v - lo) / step) : 0;
        // A value equal to hi lands one past the end: over [0, 10] in 5 bins, 10 / 2 = 5 is pulled
        // back to bin 4.
        counts[std::min(b, bins - 1)] += 1;
    }
    return counts;
}

std::string render_histogram(const histogram_data& h) {
    double lo = INFINITY, hi = -INFINITY;
    for (double v : h.values)
        if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
    // Without a finite sample lo stays above hi, so the range collapses onto the nominal value, or
    // onto 0.
    if (!(lo <= hi)) lo = hi = h.nominal.value_or(0);
    const std::size_t bins = histogram_bins(h.values.size());
    const std::vector<std::size_t> counts = bin_counts(h.values, lo, hi, bins);
    double shown_lo = lo, shown_hi = hi;
    // lo and hi stay untouched here because the bars are placed from them later; only the visible
    // range grows to take in the marks.
    for (const std::optional<double>& m : {h.nominal, h.limit_lo, h.limit_hi})
        if (m && std::isfinite(*m))
            shown_lo = std::min(shown_lo, *m), shown_hi = std::max(shown_hi, *m);
    const axis_span xs = fit_axis(shown_lo, shown_hi, false, true);
    const std::size_t most = counts.empty() ? 1 : *std::max_element(counts.begin(), counts.end());
    // A top of at least 1 keeps the count axis from collapsing when all bins are empty.
    const axis_span ys =
        fit_axis(0, static_cast<double>(std::max<std::size_t>(most, 1)), false, true);
    const axis_ticks xt = ticks_of(xs), yt = ticks_of(ys);

    std::vector<legend_entry> legend{
        {std::to_string(h.values.size()) + " samples", plot_colour(0), "", true}};
    if (h.nominal) legend.push_back({"nominal", "black", "9 5", false});
    if (h.limit_lo || h.limit_hi) legend.push_back({"limits", limit_colour, "", false});
    double legend_text = 0;
    for (const legend_entry& e : legend)
        legend_text = std::max(legend_text, text_width_px(e.name, font));
    const double legend_w = 10 + swatch + 8 + legend_text + 10;
    const double legend_h = 8 + legend_row * static_cast<double>(legend.size()) + 4;

    double widest = 0;
    for (const tick_label& l : yt.labels)
        widest = std::max(widest, text_width_px(l.text, font));
    const std::vector<std::string> title = wrap_text(h.title, title_font, width - 2 * margin);
    const double top = margin + title_line * static_cast<double>(title.size()) + 12;
    const double left = margin + axis_title_room + label_gap + widest + label_gap + tick_length;
    const pixel_rect f{left, top, width - left - margin - legend_w - margin,
                       height - top - bottom_room};
    const auto map_x = [&](double x) { return f.x + xs.fraction(x) * f.w; };
    // SVG y grows downwards, so the fraction is subtracted from the bottom edge.
    const auto map_y = [&](double y) { return f.y + f.h - ys.fraction(y) * f.h; };
    const stroke_style grid{"#dddddd"}, ink{};

    svg_canvas svg(width, height);
    for (std::size_t i = 0; i < title.size(); ++i)
        svg.text(width / 2, margin + title_line * static_cast<double>(i + 1) - 4, title[i],
                 text_anchor::middle, title_font);
    const double bottom = f.y + f.h;
    for (std::size_t i = 0; i < xt.major.size(); ++i) {
        const double x = map_x(xt.major[i]);
        svg.line(x, f.y, x, bottom, grid);
        svg.line(x, bottom, x, bottom + tick_length, ink);
        svg.label(x, bottom + tick_length + 16, xt.labels[i], text_anchor::middle, font);
    }
    svg.text(f.x + f.w / 2, height - 18, h.x_label, text_anchor::middle, font);
    for (std::size_t i = 0; i < yt.major.size(); ++i) {
        const double y = map_y(yt.major[i]);
        svg.line(f.x, y, f.x + f.w, y, grid);
        svg.line(f.x, y, f.x - tick_length, y, ink);
        svg.label(f.x - tick_length - label_gap, y + 4.5, yt.labels[i], text_anchor::end, font);
    }
    svg.text(margin + axis_title_room / 2 + 5, f.y + f.h / 2, "samples", text_anchor::middle, font,
             -90);

    // This must be the same bin width as in bin_counts, or the bars would not stand over the
    // values they count.
    const double step = (hi - lo) / static_cast<double>(bins);
    for (std::size_t b = 0; b < bins; ++b) {
        if (counts[b] == 0) continue;
        const double x0 = map_x(lo + step * static_cast<double>(b));
        // When all samples are equal the single filled bin has no width and is drawn 2 pixels wide
        // from that value.
        const double x1 = step > 0 ? map_x(lo + step * static_cast<double>(b + 1)) : x0 + 2;
        const double y = map_y(static_cast<double>(counts[b]));
        svg.rect(x0, y, std::max(x1 - x0, 1.0), bottom - y, plot_colour(0), {"white", 0.5});
    }
    if (h.nominal)
        svg.line(map_x(*h.nominal), f.y, map_x(*h.nominal), bottom, {"black", 1.5, "9 5"});
    for (const std::optional<double>& m : {h.limit_lo, h.limit_hi})
        if (m) svg.line(map_x(*m), f.y, map_x(*m), bottom, {limit_colour, 2});
    svg.rect(f.x, f.y, f.w, f.h, "none", ink);

    const pixel_rect g{width - margin - legend_w, top, legend_w, legend_h};
    svg.rect(g.x, g.y, g.w, g.h, "white", {"#888888"});
    for (std::size_t k = 0; k < legend.size(); ++k) {
        const legend_entry& e = legend[k];
        // The centre line of row k, 17 pixels below the box top for the first row; swatch and text
        // are aligned to it.
        const double y = g.y + 8 + legend_row * static_cast<double>(k) + legend_row / 2;
        if (e.bar)
            svg.rect(g.x + 10, y - 5, swatch, 10, e.colour, {"none"});
        else
            svg.line(g.x + 10, y, g.x + 10 + swatch, y, {e.colour, 2, e.dash});
        svg.text(g.x + 10 + swatch + 8, y + 4.5, e.name, text_anchor::start, font);
    }
    return svg.finish();
}

} // namespace mline
