// Shell completion scripts for bash, zsh and fish, generated from the program's own table
// of commands and options so that they can never drift from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mline {

struct completion_option {
    std::vector<std::string> names; // "-o", "--output"
    std::string help;
    bool takes_value = false;
    std::vector<std::string> choices; // the words it takes, when they are fixed
    std::string choices_command; // arguments of the program that list them ("materials --names")
    bool file = false;           // it takes a file name
    std::string file_suffix;     // the file it reads ends so (".toml"); empty: any
};

struct completion_command {
    std::string name;
    std::string help;
    std::vector<completion_option> options;
    std::vector<std::string> arguments; // the words of its positional argument
    // Its positional argument is a file to read, ending in one of these (".toml"); the
    // folders are offered too.
    std::vector<std::string> file_suffixes;
};

struct completion_menu {
    std::string program;
    std::vector<completion_command> commands;
    std::vector<completion_option> options; // of the program itself (--help, --version)
};

enum class shell { bash, zsh, fish };
std::optional<shell> find_shell(std::string_view name); // case-insensitive

std::string completion_script(const completion_menu& menu, shell sh);

} // namespace mline
