// The pictures of an sparams run: the magnitudes of the chosen S-parameters in dB against
// frequency, and the Smith chart of the input reflection.
#pragma once

#include <string>
#include <vector>

#include "formats/touchstone_run.hpp"
#include "plot/smith_chart.hpp"
#include "plot/svg_plot.hpp"

namespace mline {

// keys: the curves to draw, by sparams_curves' keys; empty: the default ones.
plot_data sparams_magnitude_plot(const sparams_trace& t, const std::vector<std::string>& keys);
// S11, or a pair's Sdd11 with its differential reference 2 Zr.
smith_data sparams_smith_chart(const sparams_trace& t);

} // namespace mline
