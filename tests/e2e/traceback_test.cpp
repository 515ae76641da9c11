// The traceback of the built program's severe reports: a rejected menu reply (message 59).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"
#include "support/traceback_text.hpp"

namespace {

const std::string syntax_error =
    "vexrtl: severe (59): list-directed I/O syntax error, unit -4, file CONIN$\r\r\n";
const std::string plain_heading =
    "Image              PC        Routine            Line        Source             \r\n";

// Feeds a reply that cannot be read as a number, so the run ends in message 59. The tests differ
// only in the environment they pass; an empty one leaves the traceback in its default plain form.
program_result rejected_reply(const std::map<std::string, std::string>& env = {}) {
    return run_microstrip({.input = "x\n", .env = env});
}

TEST(PlainTraceback, FollowsTheMessageWithHeadingAndRows) {
    program_result r = rejected_reply();
    ASSERT_EQ(r.err.substr(0, syntax_error.size() + plain_heading.size()),
              syntax_error + plain_heading);
    std::vector<std::string> rows =
        split_lines(r.err.substr(syntax_error.size() + plain_heading.size()), "\r\n");
    // This must be an assertion that stops the test: rows.front() below is undefined on an empty
    // vector.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_LE(rows.size(), 20u);
    // Image in 17 columns, the PC in at least 8 upper-case digits, then the three columns
    // the program has no tables for.
    for (const std::string& line : rows)
        EXPECT_TRUE(is_plain_row(line)) << "[" << line << "]";
    // The reporter itself comes first: the report is made inside the program.
    EXPECT_EQ(rows.front().substr(0, 19), "microstrip         ");
    EXPECT_EQ(r.exit_code(), 59);
}

// With the switch on, standard error is compared whole, since nothing but the message may appear.
// With it off, only the message and the heading are compared, because the rows after them hold
// addresses. The empty string is among the values that leave the traceback on, so setting the
// variable is not enough.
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
    // The verbose form replaces the plain heading: its own heading has to follow the message
    // directly.
    program_result r = rejected_reply({{"VEX_ENABLE_VERBOSE_STACK_TRACE", "Y"}});
    const std::string heading = "\r\n\r\nTraceback symbolic or hex stack dump follows:\r\n\r\n";
    ASSERT_EQ(r.err.substr(0, syntax_error.size() + heading.size()), syntax_error + heading);
    EXPECT_EQ(r.err.find("Hex Dump"), std::string::npos);

    // Each block: two line feeds, then its lines ('@' hexadecimal digits, '%' the index).
    const std::vector<std::string> block = {
        "",
        "",
        "--------- Frame # % ---------------------------------------",
        "",
        "Image:         /*",
        "Routine name:  Unknown",
        "Source file:   Unknown",
        "Line number:   Unknown",
        "",
        "Info from StackFrame is:",
        "",
        "PC.Offset:      @  PC.Segment:      0000  PC.Mode:      AddrModeFlat",
        "Return.Offset:  @  Return.Segment:  0000  Return.Mode:  AddrModeFlat",
        "Frame.Offset:   @  Frame.Segment:   0000  Frame.Mode:   AddrModeFlat",
        "Stack.Offset:   @  Stack.Segment:   0000  Stack.Mode:   AddrModeFlat",
        "",
        "Params[0]:      00000000  Params[1]:   00000000",
        "Params[2]:      00000000  Params[3]:   00000000",
        "",
    };
    // What remains after the message and the heading must be frame blocks alone, as the division
    // into blocks below counts lines from here.
    const std::string rest = r.err.substr(syntax_error.size() + heading.size());
    std::vector<std::string> lines = split_lines(rest, "\r\n");
    // A block has 19 lines, so three frames give 57. A remainder means a cut or extra line, and
    // stopping here keeps the index b * 19 + k inside the list and the later lines in step with
    // their patterns.
    ASSERT_EQ(lines.size() % block.size(), 0u) << rest;
    const std::size_t blocks = lines.size() / block.size();
    EXPECT_GE(blocks, 3u);
    for (std::size_t b = 0; b < blocks; ++b) {
        for (std::size_t k = 0; k < block.size(); ++k)
            EXPECT_TRUE(matches_pattern(lines[b * block.size() + k], block[k]))
                << "block " << b << ": [" << lines[b * block.size() + k] << "]";
        // The pattern accepts an index without tying it to the block's position, so the number is
        // compared with b here. The text before it has 18 characters, which makes the prefix 19
        // long for block 0 and 20 for block 10.
        EXPECT_EQ(lines[b * block.size() + 2].substr(0, 18 + std::to_string(b).size()),
                  "--------- Frame # " + std::to_string(b));
    }
    EXPECT_EQ(lines[4], std::string("Image:         ") + MICROSTRIP_BIN);
    EXPECT_EQ(r.exit_code(), 59);
}

} // namespace
