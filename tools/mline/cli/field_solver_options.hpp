// The options that add to a line's cross-section what only the field solver can hold: a
// solder mask, a cover layer, a trapezoidal etch, an enclosure, and the solver's accuracy.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/inputs/field_inputs.hpp"
#include "engine/inputs/run_inputs.hpp"
#include "fields/line_adapter.hpp"

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace mline {

struct run_settings;
struct run_failure;

enum class field_option { accuracy, count };
inline constexpr std::size_t field_option_count = static_cast<std::size_t>(field_option::count);

struct field_option_texts {
    std::array<std::string, field_option_count> text;
    std::array<CLI::Option*, field_option_count> option{};
};

// The options that are not numeric inputs of the sweep (the solver's accuracy).
void add_field_solver_options(CLI::App& app, field_option_texts& t);

// The field inputs of the run (--mask-t ... --enclosure, numeric inputs that sweep like the
// others) and the accuracy into s.field (after s.solver is known): s.field holds what the run
// adds to the cross-section, field_options_at the values of each point. With --solver field
// the dispersion is none unless --dispersion asks for one. Bad values are status 2.
std::optional<run_failure> field_solver_settings(const CLI::App& app, const field_option_texts& t,
                                                 const run_inputs& in, run_settings& s);

} // namespace mline
