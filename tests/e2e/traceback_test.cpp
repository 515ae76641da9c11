// The traceback of the built program's severe reports: a rejected menu reply (message 59).
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"

namespace {

const std::string syntax_error =
    "vexrtl: severe (59): list-directed I/O syntax error, unit -4, file CONIN$\r\r\n";
const std::string plain_heading =
    "Image              PC        Routine            Line        Source             \r\n";

program_result rejected_reply(const std::map<std::string, std::string>& env = {}) {
    return run_microstrip({.input = "x\n", .env = env});
}

std::vector<std::string> lines_after(const std::string& text, std::size_t from) {
    std::vector<std::string> lines;
    while (from < text.size()) {
        std::size_t end = text.find("\r\n", from);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

TEST(PlainTraceback, FollowsTheMessageWithHeadingAndRows) {
    program_result r = rejected_reply();
    ASSERT_EQ(r.err.substr(0, syntax_error.size() + plain_heading.size()),
              syntax_error + plain_heading);
    std::vector<std::string> rows = lines_after(r.err, syntax_error.size() + plain_heading.size());
    ASSERT_GE(rows.size(), 3u);
    EXPECT_LE(rows.size(), 20u);
    // Image in 17 columns, the PC in at least 8 upper-case digits, then the three columns
    // the program has no tables for.
    const std::regex row("[^ ].{16}  [0-9A-F]{8,}  Unknown {10}     Unknown  Unknown");
    for (const std::string& line : rows)
        EXPECT_TRUE(std::regex_match(line, row)) << "[" << line << "]";
    // The reporter itself comes first: the report is made inside the program.
    EXPECT_EQ(rows.front().substr(0, 19), "microstrip         ");
    EXPECT_EQ(r.exit_code(), 59);
}

TEST(PlainTraceback, DisabledOnlyByATrueSwitch) {
    program_result off = rejected_reply({{"VEX_DISABLE_STACK_TRACE", "1"}});
    EXPECT_EQ(off.err, syntax_error);
    EXPECT_EQ(off.exit_code(), 59);
    for (const char* value : {"0", "no", "false", ""}) {
        program_result on = rejected_reply({{"VEX_DISABLE_STACK_TRACE", value}});
        EXPECT_EQ(on.err.substr(0, syntax_error.size() + plain_heading.size()),
                  syntax_error + plain_heading)
            << "VEX_DISABLE_STACK_TRACE=" << value;
        EXPECT_EQ(on.exit_code(), 59);
    }
}

// Without a fault there is no hex dump; the frame blocks follow the heading, counted from 0.
TEST(VerboseTraceback, FrameBlocksWithoutFaultState) {
    program_result r = rejected_reply({{"VEX_ENABLE_VERBOSE_STACK_TRACE", "Y"}});
    const std::string heading = "\r\n\r\nTraceback symbolic or hex stack dump follows:\r\n\r\n";
    ASSERT_EQ(r.err.substr(0, syntax_error.size() + heading.size()), syntax_error + heading);
    EXPECT_EQ(r.err.find("Hex Dump"), std::string::npos);

    const std::regex block(
        "\r\n\r\n--------- Frame # ([0-9]+) ---------------------------------------\r\n"
        "\r\n"
        "Image:         (/[^\r]*)\r\n"
        "Routine name:  Unknown\r\n"
        "Source file:   Unknown\r\n"
        "Line number:   Unknown\r\n"
        "\r\n"
        "Info from StackFrame is:\r\n"
        "\r\n"
        "PC.Offset:      [0-9A-F]{8,}  PC.Segment:      0000  PC.Mode:      AddrModeFlat\r\n"
        "Return.Offset:  [0-9A-F]{8,}  Return.Segment:  0000  Return.Mode:  AddrModeFlat\r\n"
        "Frame.Offset:   [0-9A-F]{8,}  Frame.Segment:   0000  Frame.Mode:   AddrModeFlat\r\n"
        "Stack.Offset:   [0-9A-F]{8,}  Stack.Segment:   0000  Stack.Mode:   AddrModeFlat\r\n"
        "\r\n"
        "Params\\[0\\]:      [0-9A-F]{8}  Params\\[1\\]:   [0-9A-F]{8}\r\n"
        "Params\\[2\\]:      [0-9A-F]{8}  Params\\[3\\]:   [0-9A-F]{8}\r\n"
        "\r\n");
    std::string rest = r.err.substr(syntax_error.size() + heading.size());
    unsigned expected_index = 0;
    std::smatch m;
    while (std::regex_search(rest, m, block, std::regex_constants::match_continuous)) {
        EXPECT_EQ(std::stoul(m[1]), expected_index);
        if (expected_index == 0) {
            EXPECT_EQ(std::string(m[2]), MICROSTRIP_BIN);
        }
        ++expected_index;
        rest = m.suffix();
    }
    EXPECT_EQ(rest, "") << "every frame is a whole block";
    EXPECT_GE(expected_index, 3u);
    EXPECT_EQ(r.exit_code(), 59);
}

} // namespace
