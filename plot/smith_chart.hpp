// A Smith chart of a reflection coefficient over frequency, as an SVG picture: the unit
// circle with circles of constant normalised resistance and arcs of constant normalised
// reactance, the trace, its first and last frequencies marked, and the legend outside the
// chart.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "plot/svg_plot.hpp"

namespace mline {

struct smith_data {
    std::string title;
    std::string name;     // legend text of the trace ("S11")
    double zref_ohm = 50; // the impedance the chart is normalised to
    std::vector<double> f_hz;
    std::vector<std::complex<double>> gamma; // one per frequency
};

struct smith_layout {
    double width, height;
    std::vector<std::string> title_lines;
    double cx, cy, radius; // the unit circle in pixels
    pixel_rect legend;
};

smith_layout layout_smith(const smith_data& chart);
std::string render_smith_chart(const smith_data& chart);

} // namespace mline
