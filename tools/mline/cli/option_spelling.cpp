/*
 * Builds the two spellings of an input from its name in the traits, dashed for the command line
 * and braced for the engine.
 */
#include "tools/mline/cli/option_spelling.hpp"

#include "engine/inputs/run_inputs.hpp"
#include "lines/line_family.hpp"

namespace mline {

std::string option_name(input_id i) {
    return "--" + std::string(traits_of(i).name);
}

std::string braced_name(input_id i) {
    return "{" + std::string(traits_of(i).name) + "}";
}

// Text without two leading dashes is returned unchanged.
std::string braced_option(std::string_view option) {
    return option.substr(0, 2) == "--" ? "{" + std::string(option.substr(2)) + "}"
                                       : std::string(option);
}

} // namespace mline
