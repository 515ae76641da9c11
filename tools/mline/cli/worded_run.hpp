// A run of analyze or synthesize made from its words exactly as the command line makes it
// (the same checks, the same parser, the same steps), for a command that runs other
// commands' lines: mline board runs each layer's line so, and its rows are those of the
// explicit command.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tools/mline/cli/run_checks.hpp"

namespace CLI {
class App;
} // namespace CLI

namespace mline {

struct worded_run {
    worded_run();
    worded_run(worded_run&&) noexcept;
    ~worded_run();
    std::unique_ptr<CLI::App> app;
    std::unique_ptr<command_options> options;
    std::unique_ptr<line_run> run; // its options are *options
};

// words: the command and its options, without the program's name. The notes of the run
// (warnings about its values) are in run->notes.
std::variant<worded_run, run_failure> worded_line_run(const std::vector<std::string>& words);

} // namespace mline
