// Gathers the x value and the chosen y values of each row for the plot of a run that sweeps
// one option.
#pragma once

#include <cmath>
#include <vector>

#include "tools/mline/commands.hpp"
#include "tools/mline/quantities.hpp"
#include "tools/mline/row.hpp"
#include "tools/mline/run_inputs.hpp"
#include "tools/mline/svg_plot.hpp"

namespace mline {

// With a null plot it gathers nothing.
class plot_collector {
  public:
    plot_collector(plot_data* plot, const run_inputs& in, const run_settings& s, const char* what);
    void add(const row& r, const point& p) {
        if (!plot_) return;
        plot_->x.push_back(at(p, x_input_) * x_scale_);
        // A failed row leaves a gap in each curve.
        for (std::size_t k = 0; k < quantities_.size(); ++k)
            plot_->series[k].y.push_back(
                quantities_[k]->known_in(r) ? quantities_[k]->value(r) * quantities_[k]->table_scale
                                            : NAN);
    }

  private:
    plot_data* plot_;
    input x_input_{};
    double x_scale_ = 1;
    std::vector<const quantity*> quantities_;
};

} // namespace mline
