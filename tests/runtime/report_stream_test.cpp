/*
 * Checks the text-mode output that reports go through: each line feed leaves as CR LF, even one
 * that already follows a CR. The translation is tested in memory first, then through a descriptor
 * and by appending to a file, and last with targets that cannot be written.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/report_stream.hpp"
#include "runtime_test_support.hpp"

namespace {

std::string to_text_mode(const std::string& in) {
    // Twice the input is the worst case, reached when the input is nothing but line feeds.
    std::string out(2 * in.size(), '\0');
    std::size_t consumed = 0;
    std::size_t produced =
        vex_text_mode_translate(in.data(), in.size(), &consumed, out.data(), out.size());
    EXPECT_EQ(consumed, in.size());
    EXPECT_EQ(produced, vex_text_mode_size(in.data(), in.size()));
    out.resize(produced);
    return out;
}

TEST(TextMode, EveryLineFeedGoesOutAsCrLf) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"\n", "\r\n"},
        {"line\r\n", "line\r\r\n"},
        {"a\n\nb\n", "a\r\n\r\nb\r\n"},
        {"\r\nrun-time error M6201: MATH\r\n", "\r\r\nrun-time error M6201: MATH\r\r\n"},
        {std::string("a\0b\n", 4), std::string("a\0b\r\n", 5)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(to_text_mode(c.in), c.out);
}

TEST(TextMode, NeverSplitsACrLfAtTheEndOfTheOutput) {
    const std::string in = "ab\ncd";
    char out[3];
    std::size_t consumed = 0;
    std::size_t produced =
        vex_text_mode_translate(in.data(), in.size(), &consumed, out, sizeof out);
    // After "ab" one byte of room is left, too little for CR LF. The line feed stays unconsumed,
    // so a caller can go on from index 2 without losing or doubling a CR.
    EXPECT_EQ(std::string(out, produced), "ab");
    EXPECT_EQ(consumed, 2u);
}

TEST(TextMode, WriteTextGivesTheSameBytesInChunksAndInOneRequest) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "row " + std::to_string(i) + "\n";
    std::string expected = to_text_mode(text);

    std::string chunked = temp_path("chunked");
    int fd = ::open(chunked.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    vex_write_text(fd, text.data(), text.size());
    ::close(fd);
    EXPECT_EQ(read_file(chunked), expected);

    std::string whole = temp_path("whole");
    // Sized for the whole translated text; the second append passes no scratch and must still add
    // to the end of the file.
    std::string scratch(expected.size(), '\0');
    vex_append_text_to_file(whole.c_str(), text.data(), text.size(), scratch.data(),
                            scratch.size());
    vex_append_text_to_file(whole.c_str(), "x\n", 2);
    EXPECT_EQ(read_file(whole), expected + "x\r\n");
    ::unlink(chunked.c_str());
    ::unlink(whole.c_str());
}

TEST(TextMode, AnUnopenableFileIsSkippedAndABadDescriptorReported) {
    vex_append_text_to_file("/nonexistent-dir/for/sure/log", "x\n", 2); // no crash, no notice
    EXPECT_FALSE(vex_write_all(-1, "x", 1));
    // Writing zero bytes succeeds even on a bad descriptor, as there is nothing to write.
    EXPECT_TRUE(vex_write_all(-1, "", 0));
}

} // namespace
