// A line plot of series against one swept quantity, as a self-contained SVG picture: a
// wrapped title, axes with ticks and labels that carry their units, a second value axis on
// the right for a quantity of another unit, and the legend outside the plot area.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mline {

struct plot_series {
    std::string name;         // legend text
    std::vector<double> x, y; // as long as each other; a value that is not finite is a gap
    int axis = 0;             // 0: the left value axis, 1: the right one
    int colour = 0;           // index into plot_colour
    int dash = 0;             // 0 solid, then dashed patterns
};

// A span of an axis that the user chose, in the values' unit.
struct value_range {
    double lo, hi;
};

struct plot_data {
    std::string title;
    // The spans of the x axis and of the left and right value axes; none: the data's.
    std::optional<value_range> x_range;
    std::optional<value_range> y_range[2];
    std::string x_label; // with its unit, as every axis label
    bool x_log = false;
    std::string y_label[2]; // left and right; an empty right label: no right axis
    std::vector<plot_series> series;
};

struct pixel_rect {
    double x, y, w, h;
};

// Where the parts of the picture go.
struct plot_layout {
    double width, height;
    std::vector<std::string> title_lines;
    pixel_rect frame;  // the plot area
    pixel_rect legend; // outside the frame, right of it
    bool right_axis;
};

plot_layout layout_plot(const plot_data& plot);
std::string render_svg_plot(const plot_data& plot);

// The colour of series colour index k, as #rrggbb.
std::string_view plot_colour(int k);
inline constexpr int plot_colour_count = 10;

} // namespace mline
