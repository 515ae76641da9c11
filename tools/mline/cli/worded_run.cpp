/*
 * Makes a checked line_run from a list of words by passing them through the argument check,
 * CLI11's parser, read_line_run and check_line_run in turn, and returns the first failure as a
 * run_failure.
 */
#include "tools/mline/cli/worded_run.hpp"

#include <CLI/CLI.hpp>

#include "tools/mline/cli/argument_check.hpp"

namespace mline {

// Defaulted here because the header only forward-declares CLI::App, and unique_ptr needs the
// complete type to destroy it.
worded_run::worded_run() = default;
worded_run::worded_run(worded_run&&) noexcept = default;
worded_run::~worded_run() = default;

std::variant<worded_run, run_failure> worded_line_run(const std::vector<std::string>& words) {
    worded_run w;
    w.app = std::make_unique<CLI::App>("mline", "mline");
    w.app->require_subcommand(1);
    w.options = std::make_unique<command_options>(*w.app);
    const checked_arguments checked = check_arguments(*w.app, words);
    if (checked.error) return bad_input(*checked.error);
    try {
        // CLI11's parse overload for a vector takes the arguments last first.
        std::vector<std::string> reversed(checked.args.rbegin(), checked.args.rend());
        w.app->parse(reversed);
    } catch (const CLI::ParseError& e) {
        return bad_input(parse_error_text(*w.app, e));
    }
    // line_run keeps a reference to the options; they live on the heap, so moving w leaves that
    // reference valid.
    w.run = std::make_unique<line_run>(*w.options, w.options->parsed());
    if (auto f = read_line_run(*w.run)) return *f;
    if (auto f = check_line_run(*w.run)) return *f;
    return w;
}

} // namespace mline
