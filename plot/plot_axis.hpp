// The span and ticks of a plot axis: linear axes at a 1, 2 or 5 step, logarithmic ones with
// a labelled tick at each decade and minor ticks at 2…9 times it.
#pragma once

#include <string>
#include <vector>

namespace mline {

struct axis_span {
    double lo, hi;
    bool log;
    // Where v lies between lo (0) and hi (1), on the axis's own scale.
    double fraction(double v) const;
};

// A tick label; a power of ten too large or small to write out is "10" with a raised
// exponent.
struct tick_label {
    std::string text;
    std::string exponent; // empty: none
};

struct axis_ticks {
    std::vector<double> major;
    std::vector<tick_label> labels; // one per major tick
    std::vector<double> minor;      // unlabelled
};

// The span over the data's [lo, hi]: a degenerate or empty span widened so that it can be
// drawn; with round_out a linear span grows to whole tick steps. A logarithmic span needs
// lo > 0 (the caller drops the values that are not).
axis_span fit_axis(double lo, double hi, bool log, bool round_out);
axis_ticks ticks_of(const axis_span& span);

// Tick positions covering [lo, hi] at a 1, 2 or 5 step.
std::vector<double> linear_ticks(double lo, double hi, int target_count);

} // namespace mline
