// The plot of an analyze or synthesize run: the swept option with the most values along x,
// a second swept option as a family of curves (one per value, labelled with value and
// unit), and the chosen keys on a left value axis and, for a second unit, a right one.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/inputs/run_inputs.hpp"
#include "engine/quantities.hpp"
#include "engine/row.hpp"
#include "plot/svg_plot.hpp"
#include "tools/mline/commands/commands.hpp"
#include "tools/mline/output/shown_quantity.hpp"

namespace mline {

// Most curves of a family: one colour each.
inline constexpr std::size_t max_family_curves = plot_colour_count;

struct plot_inputs {
    input_id x;
    std::optional<input_id> family;
};

// The inputs a plot of the run draws along x and as a family, or why it cannot be drawn.
// keys: the quantities the run can plot.
std::optional<run_failure> check_plot_keys_and_sweeps(const run_inputs& in,
                                                      std::span<const quantity* const> keys,
                                                      const std::vector<std::string>& plot_keys);
plot_inputs choose_plot_inputs(const run_inputs& in);

// "<what> of a microstrip line: " (the run's line type) with the inputs that are not swept, as
// typed, and the models.
std::string plot_title(const char* what, const run_inputs& in, const run_settings& s);

// With a null plot it gathers nothing.
class plot_collector {
  public:
    plot_collector(plot_data* plot, const run_inputs& in, std::span<const quantity* const> keys,
                   const run_settings& s, const char* what);
    // A failed row leaves a gap in each curve.
    void add(const row& r, const input_point& p);

  private:
    plot_data* plot_;
    plot_inputs inputs_{};
    double x_scale_ = 1;
    std::vector<double> family_values_;
    std::vector<const quantity*> columns_;
    std::vector<double> y_scales_;
};

} // namespace mline
