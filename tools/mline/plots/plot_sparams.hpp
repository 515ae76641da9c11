// The pictures of an sparams run: |S11| and |S21| in dB against frequency, and the Smith
// chart of S11.
#pragma once

#include <string>
#include <vector>

#include "formats/touchstone_run.hpp"
#include "plot/smith_chart.hpp"
#include "plot/svg_plot.hpp"

namespace mline {

plot_data sparams_magnitude_plot(const sparams_trace& t);
smith_data sparams_smith_chart(const sparams_trace& t);

} // namespace mline
