#include "tools/mline/cli/option_spelling.hpp"

#include "engine/inputs/run_inputs.hpp"
#include "lines/line_family.hpp"

namespace mline {

namespace {

// The word options the models name besides the numeric inputs.
constexpr std::string_view word_options[] = {"line", "dispersion", "solver"};

} // namespace

std::string option_spelling(std::string_view name) {
    const std::string option = "--" + std::string(name);
    for (std::size_t i = 0; i < input_count; ++i)
        if (option == traits_of(static_cast<input_id>(i)).option) return option;
    for (std::string_view w : word_options)
        if (w == name) return option;
    return "";
}

std::string in_option_words(std::string_view model_text) {
    return lines::spell_inputs(model_text, option_spelling);
}

} // namespace mline
