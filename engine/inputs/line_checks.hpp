// The checks of a run's line before anything is written: its type and solver, the geometry
// options the type takes, needs and rejects, the geometries its models cannot hold, and
// what a synthesis solves. Each failure is bad input (status 2) naming the option.
#pragma once

#include <optional>
#include <string>

#include "engine/run_settings.hpp"

namespace mline {

// The words of the line's options as typed.
struct line_words {
    std::string line = "microstrip";
    std::string solver = "closed";
    std::string conductor_loss; // empty: not given
    std::string solve;          // synthesize: the inputs to solve, "h" or "w,s"; empty: today's
};

enum class command_kind { analyze, synthesize, sparams };

// Fills s.line, s.solver, s.options.conductor_loss and, for synthesize, s.synthesis.
std::optional<run_failure> check_line(const line_words& w, const run_inputs& in,
                                      command_kind command, run_settings& s);

} // namespace mline
