#include "tools/mline/cli/option_spelling.hpp"

#include "engine/inputs/run_inputs.hpp"
#include "lines/line_family.hpp"

namespace mline {

namespace {

// The word options the models name besides the numeric inputs.
constexpr std::string_view word_options[] = {"line", "dispersion", "solver"};

} // namespace

std::string option_spelling(std::string_view name) {
    for (std::size_t i = 0; i < input_count; ++i)
        if (name == traits_of(static_cast<input_id>(i)).name) return "--" + std::string(name);
    for (std::string_view w : word_options)
        if (w == name) return "--" + std::string(name);
    return "";
}

std::string option_name(input_id i) {
    return "--" + std::string(traits_of(i).name);
}

std::string in_option_words(std::string_view model_text) {
    return lines::spell_inputs(model_text, option_spelling);
}

} // namespace mline
