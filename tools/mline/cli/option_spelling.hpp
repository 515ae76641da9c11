// The line models and the engine name the inputs at fault by quantity ("{w}"); the command
// line says them as its options ("--w").
#pragma once

#include <string>
#include <string_view>

#include "engine/inputs/run_inputs.hpp"

namespace mline {

// The option of an input: "--" and its name ("--h-above").
std::string option_name(input_id i);

// The engine's name of an input or an option, in braces as its messages write it: "{h}",
// and "{metal}" of "--metal".
std::string braced_name(input_id i);
std::string braced_option(std::string_view option);

} // namespace mline
