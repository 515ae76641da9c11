// Gathers the x value and the chosen y values of each row for the plot of a run that sweeps
// one option.
#pragma once

#include <span>
#include <vector>

#include "tools/mline/commands.hpp"
#include "tools/mline/result_row.hpp"
#include "tools/mline/run_inputs.hpp"
#include "tools/mline/svg_plot.hpp"

namespace mline {

// With a null plot it gathers nothing.
class plot_collector {
  public:
    plot_collector(plot_data* plot, const run_inputs& in, std::span<const column> keys,
                   const run_settings& s, const char* what);
    void add(const result_row& r, const point& p) {
        if (!plot_) return;
        plot_->x.push_back(at(p, x_input_) * x_scale_);
        for (std::size_t k = 0; k < columns_.size(); ++k)
            plot_->series[k].y.push_back(r.*(columns_[k]->member) * columns_[k]->table_scale);
    }

  private:
    plot_data* plot_;
    input x_input_{};
    double x_scale_ = 1;
    std::vector<const column*> columns_;
};

} // namespace mline
