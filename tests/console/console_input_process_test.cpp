// The console input unit seen from outside the program: the end of the input from each kind
// of standard input, and the last line without a line feed, at the menu question.
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/live_program.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace {

const std::string menu = "An ANALYSIS problem (1) or a DESIGN problem (2)?\r\n\r\n";
const std::string pause_prompt = "Vexlan Pause - Enter command<CR> or <CR> to continue.\n";
const std::string line24 =
    "vexrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\r\n";
const std::string line39 = "vexrtl: severe (39): error during read, unit -4, file CONIN$\r\r\n";
// What a terminal shows of them (it turns each line feed into CR LF).
const std::string menu_shown = "An ANALYSIS problem (1) or a DESIGN problem (2)?";
const std::string pause_shown = "Vexlan Pause - Enter command<CR> or <CR> to continue.";
const std::map<std::string, std::string> no_traceback = {{"VEX_DISABLE_STACK_TRACE", "1"}};

std::string file_with(const std::string& bytes) {
    const std::string path = make_temp_file("microstrip-reply");
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(ConsoleInputProcess, EndOfInputAtTheMenu) {
    const std::string empty_file = file_with("");
    struct end_case {
        const char* name;
        program_options options;
        std::string err;
        int status;
    };
    const end_case cases[] = {
        {"empty pipe", {.env = no_traceback}, "vexrtl: Broken pipe\r\r\n" + line39, 39},
        {"empty file", {.env = no_traceback, .stdin_file = empty_file}, line24, 24},
        {"/dev/null", {.env = no_traceback, .stdin_file = "/dev/null"}, line24, 24},
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.name);
        program_result r = run_microstrip(c.options);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.exit_code(), c.status);
        EXPECT_EQ(r.out, "\r\n" + menu);
    }
    ::unlink(empty_file.c_str());
}

// The reply "3" (no job) as the last bytes of the input, without a line feed: it is read,
// and the pause then meets the end of the input.
TEST(ConsoleInputProcess, LastLineWithoutLineFeedIsRead) {
    const std::string file = file_with("3");
    for (program_options options :
         {program_options{.input = "3"}, program_options{.stdin_file = file}}) {
        program_result r = run_microstrip(options);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exit_code(), 0);
        EXPECT_EQ(r.out, "\r\n" + menu + pause_prompt);
    }
    ::unlink(file.c_str());
}

// On a terminal, control-D at the start of a line ends the input: message 24, no system
// line. Control-D after typed characters hands them over without a line feed; they are the
// reply once the input ends.
TEST(ConsoleInputProcess, ControlDOnATerminal) {
    {
        live_program p({.env = no_traceback, .terminal = true});
        ASSERT_TRUE(p.wait_for_output(menu_shown)) << p.out();
        p.type("\x04");
        program_result r = p.finish();
        EXPECT_EQ(r.err, line24);
        EXPECT_EQ(r.exit_code(), 24);
    }
    {
        live_program p({.env = no_traceback, .terminal = true});
        ASSERT_TRUE(p.wait_for_output(menu_shown)) << p.out();
        p.type("3\x04");
        ASSERT_TRUE(p.wait_until_blocked());
        p.type("\x04");
        ASSERT_TRUE(p.wait_for_output(pause_shown)) << p.out();
        p.type("\n");
        program_result r = p.finish();
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exit_code(), 0);
    }
}

} // namespace
