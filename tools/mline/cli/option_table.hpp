// The one table of the command line's options: for each, its name (a number's from its
// quantity), the commands that take it, its help, the line types it applies to, the kind of
// value, whether it is required, what it cannot go with, and whether --stackup keeps it. The
// options are registered from it in its order (the order of --help), the words checked
// before parsing read it, and what --stackup refuses derives from it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/inputs/run_inputs.hpp"
#include "tools/mline/cli/choices.hpp"
#include "tools/mline/cli/option_spelling.hpp"

namespace mline {

enum class command_id : unsigned {
    analyze,
    synthesize,
    sparams,
    board,
    keys,
    materials,
    completion
};
inline constexpr std::size_t command_count = 7;
inline constexpr std::string_view command_names[command_count] = {
    "analyze", "synthesize", "sparams", "board", "keys", "materials", "completion"};

using command_set = unsigned;
template <class... C>
constexpr command_set commands_of(C... c) {
    return ((command_set{1} << static_cast<unsigned>(c)) | ... | command_set{0});
}
constexpr bool takes(command_set s, command_id c) {
    return (s & commands_of(c)) != 0;
}

enum class value_kind {
    number, // a numeric input of the sweep (input)
    word,   // one of a choice table's names (choices)
    text,   // a name or a file
    flag,   // no value
    count,  // a whole number in [low, high]
};

// With --stackup the file gives the cross-section: an option that describes it is refused.
enum class with_stackup { kept, refused };

struct option_row {
    option_row(value_kind kind, command_set commands, std::string name,
               input_id input = input_id::count)
        : kind(kind), commands(commands), name(std::move(name)), input(input) {}

    value_kind kind;
    command_set commands;
    std::string name;                     // "--line", "-o,--output", "shell" (positional)
    input_id input = input_id::count;     // a number: the input it gives
    const choice_list* choices = nullptr; // a word: its table
    std::string applies_to;               // the line types, said first in the help: "cpw, gcpw"
    std::string help;                     // a number's subject, before its kind of value
    std::string note;                     // a number's, after its kind of value
    std::string type_name;                // a text's or a count's: "FILE"
    bool required = false;
    with_stackup stackup = with_stackup::kept;
    std::vector<std::string> excludes; // the options it cannot go with
    std::vector<std::string> words;    // a text's words for completion
    std::string words_command;         // or the arguments that list them
    std::string fallback;              // a text's value when not given
    std::size_t low = 0, high = 0;     // a count's range
    bool repeatable = false;           // a text given more than once: its values joined by
                                       // line ends
};

// Every option, in the order of the help.
std::span<const option_row> option_table();

// The option's help as --help shows it.
std::string help_of(const option_row& r);

// The name the parser and the messages use: the long one ("--output" of "-o,--output").
std::string long_name(const option_row& r);

// The option of a quantity's or option's name as the engine writes it ("w" gives "--w"), or
// "" for a name that is none.
std::string option_spelling(std::string_view name);
// The text with every name in braces ("{w}") spelled as its option.
std::string in_option_words(std::string_view model_text);

// The most rows a run makes unless --max-rows allows more: a mistyped sweep should stop at
// once, not run for hours.
inline constexpr std::size_t default_max_rows = 10'000'000;

} // namespace mline
