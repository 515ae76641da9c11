// A line plot of one or more series against one swept quantity, as a self-contained SVG
// picture with axes, ticks, axis labels with units, a legend and a title.
#pragma once

#include <string>
#include <vector>

namespace mline {

struct plot_series {
    std::string name; // legend text
    std::vector<double> y;
};

struct plot_data {
    std::string title;
    std::string x_label;
    std::string y_label;
    bool x_log = false;
    std::vector<double> x;
    std::vector<plot_series> series; // each as long as x
};

std::string render_svg_plot(const plot_data& plot);

// Tick positions covering [lo, hi] at a 1, 2 or 5 step (linear axes).
std::vector<double> linear_ticks(double lo, double hi, int target_count);

} // namespace mline
