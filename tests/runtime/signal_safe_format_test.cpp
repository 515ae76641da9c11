// The run-time's own formatter against the C library's snprintf, conversion by conversion,
// and with every output size from none to more than enough.
#include "runtime/signal_safe_format.hpp"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#if !defined(__clang__)
// The sizes are small: g++ cannot see that.
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
template <typename... Values>
std::string reference(std::size_t size, int* length, const char* format, Values... values) {
    std::string out(size + 1, '#');
    *length = std::snprintf(size == 0 ? nullptr : out.data(), size, format, values...);
    return out;
}
#pragma GCC diagnostic pop

template <typename... Values>
std::string ours(std::size_t size, std::size_t* length, const char* format, Values... values) {
    std::string out(size + 1, '#');
    *length = vex_format(size == 0 ? nullptr : out.data(), size, format, values...);
    return out;
}

// The same text, the same length, and the same bytes (the zero included, nothing written
// past the size) for every size from 0 to two more than the text needs.
template <typename... Values>
void same_as_snprintf(const char* format, Values... values) {
    int full = 0;
    reference(0, &full, format, values...);
    ASSERT_GE(full, 0) << format;
    for (std::size_t size = 0; size <= static_cast<std::size_t>(full) + 2; ++size) {
        int expected_length = 0;
        std::size_t length = 0;
        const std::string expected = reference(size, &expected_length, format, values...);
        const std::string actual = ours(size, &length, format, values...);
        ASSERT_EQ(actual, expected) << "format [" << format << "] size " << size;
        ASSERT_EQ(length, static_cast<std::size_t>(expected_length)) << format;
    }
}

TEST(SignalSafeFormat, MatchesSnprintf) {
    // The catalogue's conversions.
    same_as_snprintf("internal consistency check failure, file %s, line %d\r\n", "mathfn.cpp", 68);
    same_as_snprintf("list-directed I/O syntax error, unit %d, file %s\r\n", -4, "CONIN$");
    same_as_snprintf("exception code = 0x%lx (%ld)\r\n", 31L, 31L);
    same_as_snprintf("program aborting due to %s event\r\n", "control-C");
    same_as_snprintf("%s (%i): %s", "vexrtl: severe", -32768, "text");
    // The traceback's.
    same_as_snprintf("%-19.19s%-10.10s%-19.19s%-12.12s%-19.19s\n", "Image", "PC", "Routine", "Line",
                     "Source");
    same_as_snprintf("%-17.17s  %8.8lX  %-17.17s  %10.10s  %s\n", "a-module-name-longer-than-17",
                     0x401a2bUL, "Unknown", "Unknown", "Unknown");
    same_as_snprintf("%8.8lX|%8.8lX|%08lX|%016lX", 0UL, 0x7ffde4a1b2c3UL, 0xabcUL, ULONG_MAX);
    same_as_snprintf("%04X%04X|%08X|%u|%d", 0x3fffu, 0x8000u, 0u, 4294967295u, INT_MIN);
    // Integers of every width and sign, with flags, widths and precisions.
    same_as_snprintf("%d|%i|%u|%x|%X", -1, -1, -1, -1, -1);
    same_as_snprintf("%ld|%lu|%lx", LONG_MIN, ULONG_MAX, LONG_MIN);
    same_as_snprintf("%lld|%llu|%llx", LLONG_MIN, ULLONG_MAX, LLONG_MAX);
    same_as_snprintf("%hd|%hu|%hx|%hhd|%hhx", static_cast<short>(-2),
                     static_cast<unsigned short>(65535), static_cast<short>(-2),
                     static_cast<signed char>(-3), static_cast<unsigned char>(250));
    same_as_snprintf("[%5d][%-5d][%05d][%-05d][%5d][%-5x]", 42, 42, -42, -42, -7, 255u);
    same_as_snprintf("[%.0d][%.0x][%5.0d][%.3d][%.3d][%8.3d][%-8.3x][%08.3d]", 0, 0u, 0, 7, -7, -7,
                     255u, 5);
    // Texts.
    same_as_snprintf("[%s][%10s][%-10s][%.2s][%10.2s][%-10.2s][%.0s][%s]", "abc", "abc", "abc",
                     "abc", "abc", "abc", "abc", "");
    same_as_snprintf("100%% of %s, %%d stays", "it");
    same_as_snprintf("");
    same_as_snprintf("no conversions at all");
}

TEST(SignalSafeFormat, NullText) {
    char out[64];
    EXPECT_EQ(vex_format(out, sizeof out, "[%s]", static_cast<const char*>(nullptr)), 8u);
    EXPECT_STREQ(out, "[(null)]");
}

// Where the C library would read a value that is not there, or of another type, ours writes
// nothing for the conversion and goes on.
TEST(SignalSafeFormat, MissingOrMismatchedValuesWriteNothing) {
    char out[64];
    EXPECT_EQ(vex_format(out, sizeof out, "unit %d, file %s"), 12u);
    EXPECT_STREQ(out, "unit , file ");
    vex_format(out, sizeof out, "unit %d, file %s", "CONIN$", -4);
    EXPECT_STREQ(out, "unit , file ");
    vex_format(out, sizeof out, "[%s][%d]", "only");
    EXPECT_STREQ(out, "[only][]");
    vex_format(out, sizeof out, "%y|%5", 1);
    EXPECT_STREQ(out, "%y|%5");
    vex_format(out, sizeof out, "tail %");
    EXPECT_STREQ(out, "tail %");
    // What the reports never use is not there: copied as it stands, taking no value.
    vex_format(out, sizeof out, "%c|%p|%o|%#x|%+d|% d|%*d|%.*s|%d", 7);
    EXPECT_STREQ(out, "%c|%p|%o|%#x|%+d|% d|%*d|%.*s|7");
}

} // namespace
