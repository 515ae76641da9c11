/*
 * Turns LO:HI text into a checked span and lays the user's title and spans over a finished plot. A
 * setting that is absent leaves the plot's own value in place.
 */
#include "tools/mline/plots/plot_controls.hpp"

#include <cmath>

#include "engine/inputs/quantity.hpp"

namespace mline {

std::variant<value_range, run_failure> read_range(const std::string& option,
                                                  const std::string& text) {
    const std::size_t colon = text.find(':');
    // Exactly one colon is accepted, so "1:2:3" fails just as "12" does.
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos)
        return bad_input(option + " " + text + ": give LO:HI, in the unit of the axis");
    double ends[2];
    const std::string parts[2] = {text.substr(0, colon), text.substr(colon + 1)};
    for (int k = 0; k < 2; ++k) {
        auto v = parse_quantity(parts[k], quantity_kind::plain);
        if (auto* e = std::get_if<parse_error>(&v))
            return bad_input(option + " " + text + ": " + e->message);
        ends[k] = std::get<double>(v);
    }
    // Equal ends are refused too, so a span that is returned has a width above zero.
    if (!(std::isfinite(ends[0]) && std::isfinite(ends[1]) && ends[0] < ends[1]))
        return bad_input(option + " " + text + ": LO must be below HI");
    return value_range{ends[0], ends[1]};
}

void apply_plot_controls(const plot_controls& c, plot_data& plot) {
    if (c.title) plot.title = *c.title;
    if (c.x) plot.x_range = c.x;
    if (c.y) plot.y_range[0] = c.y;
    if (c.y2) plot.y_range[1] = c.y2;
}

} // namespace mline
