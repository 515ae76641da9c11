// The values of one output row: the line of a point, the model's or the classic values,
// and the warnings that belong to them.
#pragma once

#include <memory>

#include "lines/line_analysis.hpp"
#include "tools/mline/classic.hpp"
#include "tools/mline/result_row.hpp"
#include "tools/mline/run_inputs.hpp"
#include "tools/mline/warnings.hpp"

namespace mline {

lines::line_geometry geometry_of(const point& p, double w_m);
lines::line_materials materials_of(const point& p);

// The line of the last point, kept while the geometry and materials stay the same so that a
// frequency sweep prepares it once.
class line_cache {
  public:
    const lines::prepared_line& get(const lines::line_geometry& g, const lines::line_materials& m,
                                    lines::dispersion_model d);

  private:
    std::unique_ptr<lines::prepared_line> line_;
    lines::line_geometry g_{};
    lines::line_materials m_{};
};

// Fills the model's values of a line into the row (the inputs are already there).
void fill_model_values(result_row& r, const lines::line_values& v, double f_hz);
// The classic line's values: lossless, with the dialog's speed of light.
void fill_classic_values(result_row& r, const classic_line& c, double f_hz);

// The options that the classic model has no use for, named once.
void warn_classic_ignores(const run_inputs& in, run_warnings& warn);
// A resistivity without a thickness gives no conductor loss: said once.
void warn_loss_without_thickness(const point& p, run_warnings& warn);

} // namespace mline
