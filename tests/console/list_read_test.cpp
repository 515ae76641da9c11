// One-item list-directed reads: every reply form, for both item kinds, through every way the
// bytes can reach the console input unit.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reply_source.hpp"

namespace {

constexpr std::int32_t unchanged_int = 4711;
constexpr float unchanged_real = 777.25f;

// Expected outcome: a value, or the message of the report. The end of the input is message
// 24 from a file and message 39 (broken pipe) from a pipe whose writer has gone.
constexpr unsigned ok = 0;
constexpr unsigned end_of_input = 1000;

struct int_case {
    std::string reply;
    std::int32_t value;
    unsigned message;
};
struct real_case {
    std::string reply;
    float value; // compared bit for bit, so the sign of a zero counts
    unsigned message;
};

int_case fails(std::string reply, unsigned message) {
    return {std::move(reply), 0, message};
}
real_case fails_real(std::string reply, unsigned message) {
    return {std::move(reply), 0.0f, message};
}

const std::vector<int_case> integer_cases = {
    {"1\n", 1, ok},
    {"  42  \n", 42, ok},
    {"+7\n", 7, ok},
    {"-0\n", 0, ok},
    {"007\n", 7, ok},
    {"5\r\n", 5, ok},
    {"\n\n7\n", 7, ok},
    {" \t \n\t\n7\n", 7, ok},
    {"1 2 3\n", 1, ok},
    {",\n", unchanged_int, ok},
    {", 5\n", unchanged_int, ok},
    {"/\n", unchanged_int, ok},
    {"5/\n", 5, ok},
    {"3*7\n", 7, ok},
    {"3*\n", unchanged_int, ok},
    {"3* 7\n", unchanged_int, ok},
    {"3*\t7\n", unchanged_int, ok},
    {"3*,\n", unchanged_int, ok},
    {"3*/\n", unchanged_int, ok},
    {"2*3*4\n", 4, ok},
    {"0*7\n", 7, ok},
    {"-3*7\n", 7, ok},
    fails("3.5*7\n", 64),
    fails("3**7\n", 59),
    fails("*5\n", 59),
    {"T\n", -1, ok},
    {"Tuesday\n", -1, ok},
    {".true.\n", -1, ok},
    {"F\n", 0, ok},
    {"f5\n", 0, ok},
    {".false.\n", 0, ok},
    {"2.7\n", 2, ok},
    {"-2.7\n", -2, ok},
    {"1e3\n", 1000, ok},
    {"1.e5\n", 100000, ok},
    {".5\n", 0, ok},
    {".\n", 0, ok},
    {"-\n", 0, ok},
    {"+\n", 0, ok},
    {"1.5e\n", 1, ok},
    {"2147483647\n", 2147483647, ok},
    {"-2147483648\n", INT32_MIN, ok},
    fails("2147483648\n", 64),
    fails("-2147483649\n", 64),
    {"1e10\n", 1410065408, ok},
    {"4294967297.0\n", 1, ok},
    {"1e19\n", 0, ok},
    fails("1e400\n", 64),
    fails("1-2\n", 64),
    fails("abc\n", 59),
    fails("e5\n", 59),
    fails("q\n", 59),
    fails(".x\n", 59),
    fails("0x10\n", 59),
    fails("Infinity\n", 59),
    fails("NaN\n", 59),
    fails("1..5\n", 59),
    fails("1ee5\n", 59),
    fails("1.5.\n", 59),
    fails(")\n", 59),
    fails("((5\n", 59),
    // Bytes outside the list's alphabet: an embedded NUL, bytes above 0x7F (a no-break
    // space is not a blank), control characters.
    fails(std::string("5\0\n", 3), 59),
    fails(std::string("\0\n7\n", 4), 59),
    fails("\xc3\xa9\n", 59),
    fails("5\xa0\n", 59),
    fails("12\r3\n", 59),
    fails("5\r\r\n", 59),
    fails("5\x1a\n", 59),
    // The end of the input, and the console's end-of-input byte on a line of its own.
    fails("", end_of_input),
    fails("\n", end_of_input),
    fails(" \t\n\n", end_of_input),
    fails("\x1a\n", 24),
    fails("\x1a\r\n", 24),
    fails("\x1a", 24),
    // Bytes after the last line feed are the last line, not lost.
    {"12", 12, ok},
    {"\n\n12", 12, ok},
    {"12\r", 12, ok},
    fails("   ", end_of_input),
    // Pair mode: an integer item takes the first number and looks no further.
    {"(5\n", 5, ok},
    {"(5,\n", 5, ok},
    {"(\n,5\n", 5, ok},
    {"(\n\n  ,5\n", 5, ok},
    {"(,5\n", unchanged_int, ok},
    // After the comma that continues the pair, a second comma of the line is a null value
    // however it is reached: straight after it, after blanks, or after repeat prefixes.
    {"(\n,,5\n", unchanged_int, ok},
    {"(\n, \t,5\n", unchanged_int, ok},
    {"(\n,3*,5\n", unchanged_int, ok},
    {"(\n, 2*3*,5\n", unchanged_int, ok},
    {"(\n,3*5\n", 5, ok},
    {"(\n,\n,5\n", unchanged_int, ok},
    {"(T\n", -1, ok},
    {"(/\n", unchanged_int, ok},
    // Quoted strings never suit a numeric item.
    fails("'5'\n", 64),
    fails("\"5\"\n", 64),
    fails("'ab\ncd'\n", 64),
    fails("'abc", end_of_input),
    fails("'abc\n", end_of_input),
    fails("'it''s'\n", 64),
};

const std::vector<real_case> real_cases = {
    {"4.4\n", 4.4f, ok},
    {"2.2\n", 2.2f, ok},
    {"0.787\n", 0.787f, ok},
    {"1,5\n", 1.0f, ok},
    {"3*2.5\n", 2.5f, ok},
    {"1.5 e3\n", 1.5f, ok},
    {"+-5\n", 0.0f, ok},
    {"1-2\n", 0.01f, ok},
    {"1.0\t\n", 1.0f, ok},
    {"\t3\n", 3.0f, ok},
    {"7\n", 7.0f, ok},
    {"T\n", -1.0f, ok},
    {"fred\n", 0.0f, ok},
    {",\n", unchanged_real, ok},
    {"/\n", unchanged_real, ok},
    {"3*\n", unchanged_real, ok},
    fails_real("1e39\n", 64),
    fails_real("3.5*7\n", 64),
    fails_real("abc\n", 59),
    fails_real("'5'\n", 64),
    fails_real("", end_of_input),
    {"2.5", 2.5f, ok},
    // Pairs: the second number is checked, never stored.
    {"(1.5,2)\n", 1.5f, ok},
    {"(1.5,-2.5e3)\n", 1.5f, ok},
    {"(1.5,0)\n", 1.5f, ok},
    {"(1.5,+2.)\n", 1.5f, ok},
    {"(1.5,2.5d7)\n", 1.5f, ok},
    {"(2.5\n,3)\n", 2.5f, ok},
    {"(2.5\n\n  ,3)\n", 2.5f, ok},
    {"(\n2.5,3)\n", 2.5f, ok},
    {"(1.5,2)", 1.5f, ok},
    {"(T\n", -1.0f, ok},
    {"(,5\n", unchanged_real, ok},
    {"(\n,,5\n", unchanged_real, ok},
    {"(\n,3*,5\n", unchanged_real, ok},
    fails_real("(1.5)\n", 59),
    fails_real("(1.5, 2)\n", 59),
    fails_real("(1.5,2e-3)\n", 59),
    fails_real("(2.5,\n3)\n", 59),
    fails_real("(1.5,)\n", 59),
    fails_real("(1.5,.5)\n", 59),
    fails_real("(1.5,2\n", 59),
    {"(1.5,2)x\n", 1.5f, ok},    // the rest of the line after the pair is discarded
    fails_real("(1e39,x\n", 64), // the conversion fails first
    fails_real("(1.5\n", end_of_input),
};

std::uint32_t bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

class ListRead : public testing::TestWithParam<feed> {
  protected:
    // Checks a failure's condition code and, for a broken pipe, the system line before it.
    void expect_failure(vex_code failure, const std::string& err, unsigned message) {
        if (message == end_of_input) {
            message = GetParam() == feed::pipe ? 39 : 24;
            if (GetParam() == feed::pipe) {
                EXPECT_EQ(err.rfind("vexrtl: Broken pipe", 0), 0u) << err;
            }
        }
        EXPECT_EQ(failure, vex_severe(message)) << err;
        const std::string line = "vexrtl: severe (" + std::to_string(message) + "): ";
        EXPECT_NE(err.find(line), std::string::npos) << err;
        EXPECT_NE(err.find(", unit -4, file CONIN$"), std::string::npos) << err;
    }
};

TEST_P(ListRead, IntegerItem) {
    for (const int_case& c : integer_cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        reply_source source(c.reply, GetParam());
        read_result<std::int32_t> r = source.integer(unchanged_int);
        if (c.message == ok) {
            EXPECT_EQ(r.failure, 0u) << r.err;
            EXPECT_EQ(r.value, c.value);
        } else {
            expect_failure(r.failure, r.err, c.message);
        }
    }
}

TEST_P(ListRead, RealItem) {
    for (const real_case& c : real_cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        reply_source source(c.reply, GetParam());
        read_result<float> r = source.real(unchanged_real);
        if (c.message == ok) {
            EXPECT_EQ(r.failure, 0u) << r.err;
            EXPECT_EQ(bits(r.value), bits(c.value)) << r.value;
        } else {
            expect_failure(r.failure, r.err, c.message);
        }
    }
}

// Each statement starts on a fresh line; what the previous one left in its line is gone.
TEST_P(ListRead, EveryStatementStartsOnANewLine) {
    reply_source source("1 2.5\n3.5\n\n  \n(4\n5,6\n7", GetParam());
    EXPECT_EQ(source.integer(0).value, 1);
    EXPECT_EQ(source.real(0).value, 3.5f);
    EXPECT_EQ(source.integer(0).value, 4); // through the empty line and the line of blanks
    EXPECT_EQ(source.real(0).value, 5.0f);
    EXPECT_EQ(source.integer(0).value, 7);
    EXPECT_NE(source.integer(0).failure, 0u);
}

// A failed statement leaves neither its busy mark nor its string buffer behind.
TEST_P(ListRead, AFailedStatementReleasesTheUnit) {
    reply_source source("'abc'\nxyz\n8\n", GetParam());
    EXPECT_EQ(source.integer(0).failure, vex_severe(64));
    EXPECT_EQ(source.real(0).failure, vex_severe(59));
    EXPECT_FALSE(vex_console_input().busy());
    read_result<std::int32_t> r = source.integer(0);
    EXPECT_EQ(r.failure, 0u) << r.err;
    EXPECT_EQ(r.value, 8);
}

// A line that is the end-of-input byte is used up by the report: a later statement (a test's
// door comes back) reads the line after it.
TEST_P(ListRead, EndOfInputLineIsConsumed) {
    reply_source source("\n\x1a\n5\n", GetParam());
    EXPECT_EQ(source.integer(0).failure, vex_severe(24));
    EXPECT_EQ(source.integer(0).value, 5);
}

// Quoted strings hold at most 2 049 characters; a doubled quote is one character and a
// line break inside the string adds none.
TEST_P(ListRead, QuotedStringLimit) {
    struct limit_case {
        std::string reply;
        unsigned message;
    };
    const std::string q = "'";
    const limit_case cases[] = {
        {q + std::string(2049, 'a') + q + "\n", 64},
        {q + std::string(2050, 'a') + q + "\n", 59},
        {q + std::string(2000, 'a') + "\n" + std::string(49, 'b') + q + "\n", 64},
        {q + std::string(2000, 'a') + "\n" + std::string(50, 'b') + q + "\n", 59},
        {q + std::string(2 * 2049, '\'') + q + "\n", 64},
        {q + std::string(2 * 2050, '\'') + q + "\n", 59},
        {std::string(2050, '\'') + "\n", 64},    // 1 024 quotes, then the closing one
        {std::string(2050, '"') + "\n", 64},     // the same with double quotes
        {q + std::string(3000, 'a') + "\n", 59}, // the limit comes before the missing end
        {std::string("\"").append(2049, 'x') + "\"\n", 64},
    };
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.reply.substr(0, 3) + "... " + std::to_string(c.reply.size()) + " bytes");
        reply_source source(c.reply, GetParam());
        EXPECT_EQ(source.integer(0).failure, vex_severe(c.message));
    }
}

// Long lines grow the line buffer by doubling; nothing limits them but memory.
TEST_P(ListRead, TenMegabyteLine) {
    const std::string blanks(10 * 1000 * 1000, ' ');
    {
        reply_source source(blanks + "3\n4\n", GetParam());
        EXPECT_EQ(source.integer(0).value, 3);
        EXPECT_EQ(source.real(0).value, 4.0f);
    }
    {
        reply_source source(std::string(300 * 1000, '\t') + "9", GetParam());
        EXPECT_EQ(source.real(0).value, 9.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Feeds, ListRead,
                         testing::Values(feed::byte_file, feed::block_file, feed::seek_file,
                                         feed::pipe),
                         [](const testing::TestParamInfo<feed>& info) {
                             return std::string(feed_name(info.param));
                         });

TEST(ListReadGuard, StatementOnABusyUnitIsRecursive) {
    reply_source source("5\n", feed::byte_file);
    vex_console_input().claim(vex_unit_holder::statement);
    read_result<std::int32_t> r = source.integer(unchanged_int);
    EXPECT_EQ(r.failure, vex_severe(40));
    EXPECT_EQ(r.value, unchanged_int);
    EXPECT_NE(r.err.find("recursive I/O operation, unit -4, file unknown"), std::string::npos)
        << r.err;
    vex_console_input().unclaim(vex_unit_holder::statement);
}

} // namespace
