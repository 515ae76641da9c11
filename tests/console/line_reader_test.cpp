// The line reader: what the end of the input and a failed request mean for each kind of
// source, the file offset left behind on a regular file, the read-ahead of a VEX_READ file
// and the line buffer's growth failure.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "console/line_reader.hpp"
#include "reply_source.hpp"
#include "support/address_limit.hpp"

namespace {

const std::string broken_pipe_line = "vexrtl: Broken pipe\r\r\n";
const std::string line24 =
    "vexrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\r\n";
const std::string line39 = "vexrtl: severe (39): error during read, unit -4, file CONIN$\r\r\n";

int closed_pipe() {
    int ends[2];
    if (::pipe(ends) != 0) std::abort();
    ::close(ends[1]);
    return ends[0];
}
int closed_socket() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) std::abort();
    ::close(ends[1]);
    return ends[0];
}

// The end of the input is message 24, except from a pipe or socket whose writer has gone:
// there it is the broken-pipe read failure users of piped input know.
TEST(LineReaderEnd, DependsOnTheKindOfSource) {
    struct source_case {
        const char* name;
        int fd;
        bool broken_pipe;
    };
    const source_case cases[] = {
        {"regular file", memory_file(""), false},
        {"character device", ::open("/dev/null", O_RDONLY), false},
        {"pipe", closed_pipe(), true},
        {"socket", closed_socket(), true},
    };
    for (const source_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vex_end_of_input_is_broken_pipe(c.fd), c.broken_pipe);
        reply_source source(c.fd);
        read_result<std::int32_t> r = source.integer(3);
        EXPECT_EQ(r.failure, vex_severe(c.broken_pipe ? 39 : 24));
        EXPECT_EQ(r.err, c.broken_pipe ? broken_pipe_line + line39 : line24);
        EXPECT_EQ(r.value, 3);
        EXPECT_EQ(vex_console_input().os_error, 0); // the reporter took and cleared it
        ::close(c.fd);
    }
}

// A failed request reports the system's description of the error, then message 39.
TEST(LineReaderEnd, FailedRequestIsAReadError) {
    struct error_case {
        const char* name;
        int fd;
        std::string system_line;
    };
    const int bad_fd = 987; // far above anything the test program opens
    ASSERT_EQ(::fcntl(bad_fd, F_GETFD), -1);
    const error_case cases[] = {
        {"directory", ::open("/", O_RDONLY | O_DIRECTORY), "vexrtl: Is a directory\r\r\n"},
        {"closed descriptor", bad_fd, "vexrtl: Bad file descriptor\r\r\n"},
        {"write-only descriptor", ::open("/dev/null", O_WRONLY),
         "vexrtl: Bad file descriptor\r\r\n"},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.name);
        reply_source source(c.fd);
        read_result<float> r = source.real(1.0f);
        EXPECT_EQ(r.failure, vex_severe(39));
        EXPECT_EQ(r.err, c.system_line + line39);
        if (c.fd != bad_fd) ::close(c.fd);
    }
}

TEST(LineReaderModes, OnlyARegularFileIsReadInBlocks) {
    struct mode_case {
        const char* name;
        int fd;
        bool blocks;
    };
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const mode_case cases[] = {
        {"regular file", memory_file("1\n"), true},
        {"pipe", ends[0], false},
        {"character device", ::open("/dev/null", O_RDONLY), false},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(c.name);
        vex_input_unit unit;
        unit.fd = c.fd;
        vex_configure_input_reads(unit);
        EXPECT_EQ(unit.block_reads, c.blocks);
        EXPECT_EQ(unit.seek_back, c.blocks);
        ::close(c.fd);
    }
    ::close(ends[1]);
}

// Standard input that is a regular file is read in blocks, yet every read leaves the file
// offset just past its line's line feed, as one-byte requests would: whoever reads the
// descriptor next finds exactly the rest.
TEST(LineReaderSeekBack, OffsetIsJustPastTheLine) {
    const std::string long_line = std::string(200 * 1000, ' ') + "5";
    const std::string input = "12\n3 4\r\n\n\n  6\n" + long_line + "\n" + "7";
    reply_source source(input, feed::seek_file);
    EXPECT_EQ(source.integer(0).value, 12);
    EXPECT_EQ(source.offset(), 3);
    EXPECT_EQ(source.integer(0).value, 3);
    EXPECT_EQ(source.offset(), 8);
    EXPECT_EQ(source.integer(0).value, 6); // through two empty lines
    EXPECT_EQ(source.offset(), 14);
    EXPECT_EQ(source.integer(0).value, 5);
    EXPECT_EQ(source.offset(), static_cast<off_t>(15 + long_line.size()));
    EXPECT_EQ(source.integer(0).value, 7);
    EXPECT_EQ(source.offset(), static_cast<off_t>(input.size()));
    EXPECT_EQ(source.integer(0).failure, vex_severe(24));
}

TEST(LineReaderSeekBack, NextReaderOfTheDescriptorFindsTheRest) {
    reply_source source("1\n2\n\ncommand\n", feed::seek_file);
    EXPECT_EQ(source.integer(0).value, 1);
    EXPECT_EQ(source.real(0).value, 2.0f);
    char rest[64];
    ssize_t n = ::read(vex_console_input().fd, rest, sizeof rest);
    EXPECT_EQ(std::string(rest, n > 0 ? std::size_t(n) : 0), "\ncommand\n");
}

// A VEX_READ file keeps the bytes after the line as read-ahead for the next statement.
TEST(LineReaderReadAhead, KeptForTheNextStatement) {
    reply_source source("12\n34\n56", feed::block_file);
    EXPECT_EQ(source.integer(0).value, 12);
    EXPECT_EQ(source.offset(), 8); // the whole file came in one block
    EXPECT_EQ(source.integer(0).value, 34);
    EXPECT_EQ(source.integer(0).value, 56);
    EXPECT_EQ(source.integer(0).failure, vex_severe(24));
}

// A short block that does not end in a line feed ends a line there (a VEX_READ file that is
// a FIFO delivers what its writer has written so far).
TEST(LineReaderReadAhead, ShortBlockEndsALine) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // A read on the empty pipe fails (EAGAIN) instead of waiting, so a wrong reader cannot
    // hang the test.
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    reply_source source(ends[0], feed::block_file);
    ASSERT_EQ(::write(ends[1], "12", 2), 2);
    EXPECT_EQ(source.integer(0).value, 12);
    ASSERT_EQ(::write(ends[1], "3\n4", 3), 3);
    EXPECT_EQ(source.integer(0).value, 3);
    EXPECT_EQ(source.integer(0).value, 4); // from the read-ahead, without a further request
    ASSERT_EQ(::write(ends[1], "5\r\n", 3), 3);
    EXPECT_EQ(source.integer(0).value, 5);
    read_result<std::int32_t> r = source.integer(0);
    EXPECT_EQ(r.failure, vex_severe(39)); // EAGAIN: nothing written yet
    ::close(ends[1]);
    r = source.integer(0);
    EXPECT_EQ(r.failure, vex_severe(39));
    EXPECT_EQ(r.err, broken_pipe_line + line39);
    ::close(ends[0]);
}

void ignore_signal(int) {}

// True once the thread sleeps in the kernel (its state in /proc is S).
bool thread_sleeps(pid_t tid) {
    std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
    char text[512] = {};
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        std::size_t n = std::fread(text, 1, sizeof text - 1, f);
        std::fclose(f);
        text[n] = '\0';
    }
    const char* state = std::strrchr(text, ')');
    return state != nullptr && state[1] == ' ' && state[2] == 'S';
}

// A request that a signal cuts short is made again: no report, and the reply still comes.
TEST(LineReaderInterrupt, InterruptedRequestIsRetried) {
    struct sigaction action = {}, previous = {};
    action.sa_handler = ignore_signal; // no SA_RESTART: the blocked read ends with EINTR
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pthread_t reader = ::pthread_self();
    const pid_t reader_tid = ::gettid();
    std::thread interrupter([&] {
        while (!thread_sleeps(reader_tid))
            ::usleep(1000);
        ::pthread_kill(reader, SIGUSR1);
        ::usleep(20 * 1000);
        ::pthread_kill(reader, SIGUSR1);
        if (::write(ends[1], "5\n", 2) != 2) std::abort();
        ::close(ends[1]);
    });
    reply_source source(ends[0], feed::pipe);
    read_result<std::int32_t> r = source.integer(0);
    interrupter.join();
    EXPECT_EQ(r.failure, 0u) << r.err;
    EXPECT_EQ(r.value, 5);
    EXPECT_EQ(r.err, "");
    ::close(ends[0]);
    ::sigaction(SIGUSR1, &previous, nullptr);
}

// A line that cannot get the memory it needs is message 22. The child limits its address
// space and then meets a line of 1 GiB with no line feed (a sparse file of zero bytes).
void read_line_beyond_memory() {
    ::setenv("VEX_DISABLE_STACK_TRACE", "1", 1);
    int fd = memory_file("");
    if (::ftruncate(fd, off_t(1) << 30) != 0) std::_Exit(1);
    if (!limit_address_space(std::size_t(256) << 20)) std::_Exit(1);
    vex_reconnect_console_input_for_test(fd, true, true);
    std::int32_t item = 0;
    vex_list_read_integer(item);
    std::_Exit(0);
}

TEST(LineReaderDeathTest, LineBufferThatCannotGrowIsRecordTooLong) {
    if (const char* why = address_limit_unavailable()) GTEST_SKIP() << why;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(read_line_beyond_memory(), testing::ExitedWithCode(22),
                "vexrtl: severe \\(22\\): input record too long, unit -4, file CONIN\\$");
}

} // namespace
