// How one point of a run becomes its row: the cross-section from the registry, the solver's
// result (or the classic closed forms), the propagation, and for synthesis the solved
// dimensions; a model error or a target out of reach becomes the row's error.
#pragma once

#include <string>

#include "engine/row.hpp"
#include "engine/run_settings.hpp"
#include "engine/solver_cache.hpp"
#include "engine/warnings.hpp"

namespace mline {

row analyze_row(const run_settings& s, const input_point& p, solver_cache& cache, run_warnings& w);
row synthesize_row(const run_settings& s, const input_point& p, solver_cache& cache,
                   run_warnings& w);
// The row of a point that could not be made, with why: its inputs and, in a synthesis, no
// solved dimensions.
row failed_row(const run_settings& s, const input_point& p, bool synthesis, std::string why);

// A resistivity without a thickness gives no conductor loss: said once.
void warn_loss_without_thickness(const input_point& p, run_warnings& warn);

} // namespace mline
