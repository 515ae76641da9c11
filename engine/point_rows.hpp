// How one point of a run becomes its row: the cross-section from the registry, the solver's
// result (or the classic closed forms), the propagation, and for synthesis the solved
// dimensions; a model error or a target out of reach becomes the row's error.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "engine/inputs/field_inputs.hpp"
#include "engine/row.hpp"
#include "engine/run_settings.hpp"
#include "engine/warnings.hpp"

namespace mline {

// The solver of the last cross-section, kept while the cross-section stays the same so that
// a frequency sweep prepares it once (a model error is kept as well).
class solver_cache {
  public:
    // Throws lines::model_error.
    // The solver of the point's cross-section: section and the field inputs of p.
    const lines::line_solver& get(const run_settings& s, const input_point& p,
                                  const lines::line_section& section);

  private:
    std::unique_ptr<lines::line_solver> solver_;
    std::optional<lines::line_section> section_;
    std::array<double, std::size(field_inputs)> field_{};
    std::string error_;
};

row analyze_row(const run_settings& s, const input_point& p, solver_cache& cache, run_warnings& w);
row synthesize_row(const run_settings& s, const input_point& p, solver_cache& cache,
                   run_warnings& w);

// A resistivity without a thickness gives no conductor loss: said once.
void warn_loss_without_thickness(const input_point& p, run_warnings& warn);

} // namespace mline
