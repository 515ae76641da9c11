// The line models name the inputs at fault by quantity ("{w}"); the command line says them
// as its options ("--w").
#pragma once

#include <string>
#include <string_view>

namespace mline {

std::string in_option_words(std::string_view model_text);

} // namespace mline
