// The command line checked word by word before the option parser reads it, so that every
// mistake gets one line in the tool's own words: an unknown command or option with the
// nearest valid one, an option of another command, a missing value, a repeated option, a
// unit written apart from its number. The parser's own errors are worded here too.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Error;
} // namespace CLI

namespace mline {

struct checked_arguments {
    // The arguments for the parser, a negative value joined to its option ("--f=-1GHz").
    std::vector<std::string> args;
    std::optional<std::string> error; // set when the command line is wrong
};

// args are the words after the program's name.
checked_arguments check_arguments(const CLI::App& app, const std::vector<std::string>& args);

// A parse error that the parser found after the check, in the tool's words.
std::string parse_error_text(const CLI::App& app, const CLI::Error& e);

} // namespace mline
