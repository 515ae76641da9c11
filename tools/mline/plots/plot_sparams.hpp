// The pictures of an sparams run: |S11| and |S21| in dB against frequency, and the Smith
// chart of S11.
#pragma once

#include <string>
#include <vector>

#include "lines/propagation.hpp"
#include "plot/smith_chart.hpp"
#include "plot/svg_plot.hpp"

namespace mline {

struct sparams_trace {
    std::string title;
    // The two-port drawn: a single line's, or a pair's differential one (Sdd11, Sdd21 with
    // the differential reference 2 Zr).
    std::string reflection = "S11", transmission = "S21";
    double zref_ohm = 50;
    bool log_f = false;
    std::vector<double> f_hz;
    std::vector<lines::two_port> s; // one per frequency
};

plot_data sparams_magnitude_plot(const sparams_trace& t);
smith_data sparams_smith_chart(const sparams_trace& t);

} // namespace mline
