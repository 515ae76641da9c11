// The worked examples of mline(1) are commands a user copies: each one runs as written and
// succeeds, so that the page cannot drift from the program.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/golden_files.hpp"
#include "support/run_program.hpp"

namespace {

// The commands of the page's WORKED EXAMPLES section: each .nf block's lines, joined where
// a line ends in \e, with the page's escapes undone.
std::vector<std::string> worked_examples() {
    std::ifstream in(std::string(MLINE_GOLDEN_DIR) + "/../../mline.1");
    std::vector<std::string> commands;
    bool in_section = false, in_block = false;
    std::string command;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH", 0) == 0) in_section = line == ".SH WORKED EXAMPLES";
        if (!in_section) continue;
        if (line == ".nf") {
            in_block = true;
            continue;
        }
        if (line == ".fi") {
            in_block = false;
            continue;
        }
        if (!in_block) continue;
        const bool continued = line.size() >= 2 && line.substr(line.size() - 2) == "\\e";
        if (continued) line.resize(line.size() - 2);
        std::string text;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-') continue;
            text += line[i];
        }
        command += text + " ";
        if (!continued) {
            commands.push_back(command);
            command.clear();
        }
    }
    return commands;
}

// The words of a command; eval "$(mline ...)" is the command inside.
std::vector<std::string> words_of(std::string command) {
    const std::size_t inner = command.find("$(");
    if (inner != std::string::npos)
        command = command.substr(inner + 2, command.find(')', inner) - inner - 2);
    std::istringstream in(command);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

} // namespace

TEST(WorkedExamples, EveryCommandOfThePageSucceeds) {
    const std::vector<std::string> commands = worked_examples();
    ASSERT_GE(commands.size(), 10u);
    for (const std::string& c : commands) {
        std::vector<std::string> words = words_of(c);
        ASSERT_FALSE(words.empty()) << c;
        ASSERT_EQ(words[0], "mline") << c;
        words.erase(words.begin());
        const golden_work_folder work;
        const program_result r = run_target_program(
            MLINE_BIN,
            {.env = {{"XDG_CONFIG_HOME", work.path()}}, .cwd = work.path(), .args = words});
        EXPECT_EQ(r.exit_code(), 0) << c << "\n" << r.err;
        EXPECT_FALSE(r.out.empty() && work.entries().empty()) << c << ": wrote nothing";
    }
}
