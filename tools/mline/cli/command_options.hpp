// The command line's options as registered from the option table: the commands, each option's
// value once parsed, and the words the completion scripts offer.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mline/cli/choices.hpp"
#include "tools/mline/cli/cli_completion.hpp"
#include "tools/mline/cli/option_table.hpp"

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace mline {

// The values of the options, one per name: the commands that share an option share its value
// (one command is parsed).
struct option_value {
    std::string name; // as registered: "-o,--output"
    std::string text;
    bool flag = false;
    std::size_t count = 0;
    std::vector<CLI::Option*> options; // one per command that takes it
    std::array<CLI::Option*, command_count> of{};
};

class command_options {
  public:
    // Registers every option of the table on the commands of app.
    explicit command_options(CLI::App& app);
    command_options(const command_options&) = delete;
    command_options& operator=(const command_options&) = delete;

    CLI::App& command(command_id c) const { return *commands_[static_cast<std::size_t>(c)]; }
    // The command the parser chose.
    command_id parsed() const;

    bool given(std::string_view name) const;
    const std::string& text(std::string_view name) const;
    bool flag(std::string_view name) const { return value(name).flag; }
    std::size_t count(std::string_view name) const { return value(name).count; }

    bool given(input_id i) const;
    const std::string& text(input_id i) const;
    // The option of an input in command c, or null when c does not take it.
    CLI::Option* option(input_id i, command_id c) const;

    // The index of the word named, or the table's default when the option is not given. A
    // word that names no choice also reads as the default: the words are checked before any
    // result depends on them, and the checks that run beside them must not fail on one again.
    // A table without a default (--units) is read only when its option is given and valid.
    template <class V>
    const choice<V>& chosen(const choice_table<V>& t) const {
        return t[chosen_index(t)];
    }
    std::size_t chosen_index(const choice_list& t) const;

    // The words after each option that takes words, for the completion scripts.
    const std::vector<option_words_list>& completion_words() const { return words_; }

  private:
    std::array<CLI::App*, command_count> commands_{};
    std::vector<std::unique_ptr<option_value>> values_;
    std::array<option_value*, input_count> inputs_{};
    std::vector<option_words_list> words_;

    const option_value& value(std::string_view name) const;
    option_value& value_of(const option_row& r);
    void add(const option_row& r);
};

} // namespace mline
