// The README shows mline's commands with what they print: each "$ ./build/tools/mline/mline"
// line of its shell blocks runs as written and prints exactly the lines that follow it, so
// that the page cannot drift from the program (tests/mline/regenerate_readme.py rewrites
// them after a deliberate change).
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"
#include "support/tolerant_compare.hpp"

namespace {

struct example {
    std::vector<std::string> args;
    std::string output;
    int line;
};

constexpr std::string_view prompt = "$ ./build/tools/mline/mline ";

std::vector<example> readme_examples() {
    std::ifstream in(std::string(MLINE_GOLDEN_DIR) + "/../../README.md");
    std::vector<example> out;
    bool in_block = false, in_example = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line == "```sh") {
            in_block = true;
            continue;
        }
        if (line == "```") {
            in_block = in_example = false;
            continue;
        }
        if (!in_block) continue;
        if (line.rfind(prompt, 0) == 0) {
            example e;
            e.line = number;
            std::istringstream words(line.substr(prompt.size()));
            for (std::string w; words >> w;)
                e.args.push_back(w);
            out.push_back(e);
            in_example = true;
        } else if (line.rfind("$ ", 0) == 0) {
            in_example = false;
        } else if (in_example) {
            out.back().output += line + "\n";
        }
    }
    return out;
}

TEST(ReadmeExamples, EveryCommandPrintsWhatTheReadmeShows) {
    const std::vector<example> examples = readme_examples();
    ASSERT_GE(examples.size(), 5u);
    for (const example& e : examples) {
        // In the source tree, as tests/mline/regenerate_readme.py runs them: an example
        // may name a file of it (tests/board/four_layer.toml).
        const program_result r = run_target_program(
            MLINE_BIN, {.cwd = std::string(MLINE_GOLDEN_DIR) + "/../..",
                        .args = e.args,
                        // A board by the field solver takes seconds, several times that under
                        // the sanitizers: the limit guards against a hang.
                        .timeout_seconds = 600});
        EXPECT_EQ(r.exit_code(), 0) << "README.md:" << e.line << "\n" << r.err;
        // The last digits may differ on another processor's C library.
        EXPECT_EQ(tolerant_difference("--- stdout\n" + e.output, "--- stdout\n" + r.out), "")
            << "README.md:" << e.line;
    }
}

} // namespace
