// The options that add to a line's cross-section what only the field solver can hold: a
// solder mask, a cover layer, a trapezoidal etch, an enclosure, and the solver's accuracy.
#pragma once

#include <optional>
#include <string>

#include "engine/inputs/field_inputs.hpp"
#include "engine/inputs/run_inputs.hpp"
#include "fields/line_adapter.hpp"

namespace mline {

struct run_settings;
struct run_failure;

// The options of the field solver that are not numeric inputs of the sweep.
struct field_solver_words {
    std::optional<std::string> accuracy; // --accuracy, when given
    bool dispersion_given = false;       // --dispersion
};

// The field inputs of the run (--mask-t ... --enclosure, numeric inputs that sweep like the
// others) and the accuracy into s.field (after s.solver is known): s.field holds what the run
// adds to the cross-section, field_options_at the values of each point. With --solver field
// the dispersion is none unless --dispersion asks for one. Bad values are status 2.
std::optional<run_failure> field_solver_settings(const field_solver_words& w, const run_inputs& in,
                                                 run_settings& s);

} // namespace mline
