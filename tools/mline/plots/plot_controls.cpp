#include "tools/mline/plots/plot_controls.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/inputs/quantity.hpp"

namespace mline {

std::variant<value_range, run_failure> read_range(const std::string& option,
                                                  const std::string& text) {
    const std::size_t colon = text.find(':');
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
    if (!(std::isfinite(ends[0]) && std::isfinite(ends[1]) && ends[0] < ends[1]))
        return bad_input(option + " " + text + ": LO must be below HI");
    return value_range{ends[0], ends[1]};
}

void apply_plot_controls(const plot_controls& c, plot_data& plot) {
    if (c.title) plot.title = *c.title;
    if (c.x) plot.x_range = c.x;
    if (c.y) plot.y_range[0] = c.y;
    if (c.y2) plot.y_range[1] = c.y2;
    if (c.traces.empty()) return;
    // The curves named "|S21|" are chosen as "s21"; the axis names those kept.
    std::vector<plot_series> kept;
    std::string label;
    for (const plot_series& s : plot.series) {
        std::string key;
        for (char ch : s.name)
            if (ch != '|') key += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (std::find(c.traces.begin(), c.traces.end(), key) == c.traces.end()) continue;
        label += (label.empty() ? "" : ", ") + s.name;
        kept.push_back(s);
    }
    plot.series = std::move(kept);
    plot.y_label[0] = label + " [dB]";
}

} // namespace mline
