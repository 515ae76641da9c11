#include "tools/mline/cli/option_spelling.hpp"

#include "engine/inputs/run_inputs.hpp"
#include "lines/line_family.hpp"
#include "tools/mline/cli/option_table.hpp"

namespace mline {

std::string option_spelling(std::string_view name) {
    const std::string option = "--" + std::string(name);
    for (const option_row& r : option_table())
        if (long_name(r) == option) return option;
    return "";
}

std::string option_name(input_id i) {
    return "--" + std::string(traits_of(i).name);
}

std::string braced_name(input_id i) {
    return "{" + std::string(traits_of(i).name) + "}";
}

std::string braced_option(std::string_view option) {
    return option.substr(0, 2) == "--" ? "{" + std::string(option.substr(2)) + "}"
                                       : std::string(option);
}

std::string in_option_words(std::string_view model_text) {
    return lines::spell_inputs(model_text, option_spelling);
}

} // namespace mline
