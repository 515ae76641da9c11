// The completion table of the command line as CLI11 holds it: every command and option, the
// words that the word options take, and which options take a file.
#pragma once

#include <string>
#include <vector>

#include "tools/mline/cli/completion.hpp"

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace mline {

struct option_words_list {
    const CLI::Option* option;
    std::vector<std::string> words; // fixed words
    std::string words_command;      // or the program's arguments that list them
};

// An option whose type name is FILE takes a file name; a positional argument's words are
// the command's arguments.
completion_menu completion_menu_of(const CLI::App& app,
                                   const std::vector<option_words_list>& words);

} // namespace mline
