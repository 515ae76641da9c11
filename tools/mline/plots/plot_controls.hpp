// What the user sets of a line plot: its title and the spans of its axes (--title,
// --x-range, --y-range, --y2-range), each in the unit that the axis is labelled in.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/run_settings.hpp"
#include "plot/svg_plot.hpp"

namespace mline {

struct plot_controls {
    std::optional<std::string> title;
    std::optional<value_range> x, y, y2;
    std::vector<std::string> traces; // sparams --y: "s21", "sdd21"; empty: every curve
};

// The span LO:HI, or why the text is not one (the option names it).
std::variant<value_range, run_failure> read_range(const std::string& option,
                                                  const std::string& text);

// The plot with the user's title and spans.
void apply_plot_controls(const plot_controls& c, plot_data& plot);

} // namespace mline
