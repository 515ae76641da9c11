// The output statement as the system sees it: the write requests it makes (a SOCK_SEQPACKET
// socket as standard output keeps the boundary of every request), a record that cannot get
// the memory it needs, and a write that the system completes only in part.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/layout.hpp"
#include "console/output.hpp"
#include "console/output_unit.hpp"
#include "support/address_limit.hpp"
#include "support/run_program.hpp"

namespace {

using namespace vex_notation;

std::string read_all(int fd) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// In a child process, before its statements: no traceback in reports (their rows hold
// addresses), and the console output unit connected afresh by the first statement, to the
// standard output the child was given.
void prepare_child_unit() {
    ::setenv("VEX_DISABLE_STACK_TRACE", "1", 1);
    ::unsetenv("VEX_PRINT");
    vex_console_output().connected = false;
}

struct child_output {
    std::vector<std::string> writes; // one entry per write request on standard output
    std::string err;
    int status = 0; // wait status
};

// Runs body in a child process whose standard output is a SOCK_SEQPACKET socket, so that
// every write request arrives as one message, and whose standard error is a pipe.
child_output run_with_packet_output(const std::function<void()>& body) {
    int packets[2], err_pipe[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, packets) != 0 || ::pipe(err_pipe) != 0)
        std::abort();
    const pid_t pid = ::fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        ::dup2(packets[1], 1);
        ::dup2(err_pipe[1], 2);
        for (int fd : {packets[0], packets[1], err_pipe[0], err_pipe[1]})
            ::close(fd);
        prepare_child_unit();
        body();
        std::_Exit(0);
    }
    ::close(packets[1]);
    ::close(err_pipe[1]);
    child_output out;
    std::vector<char> message(1 << 20);
    for (;;) {
        ssize_t n = ::recv(packets[0], message.data(), message.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // 0: the child has ended and every message is read
        out.writes.emplace_back(message.data(), static_cast<std::size_t>(n));
    }
    out.err = read_all(err_pipe[0]);
    ::close(packets[0]);
    ::close(err_pipe[0]);
    ::waitpid(pid, &out.status, 0);
    return out;
}

// Each record, with its CR LF, is one write request of its own, made before the next record
// is built; a statement with a field that overflows still writes all its records.
TEST(OutputStatement, OneWriteRequestPerRecord) {
    const std::string long_text(300, 'x'); // beyond the record's inline room
    struct statement_case {
        const char* name;
        std::function<void()> statements;
        std::vector<std::string> writes;
    };
    const statement_case cases[] = {
        {"one literal",
         [] {
             vex_wseq_fmt({nl, "An ANALYSIS problem (1) or a DESIGN problem (2)?", nl});
         },
         {"\r\n", "An ANALYSIS problem (1) or a DESIGN problem (2)?\r\n", "\r\n"}},
        {"field",
         [] {
             vex_wseq_fmt({nl, "Zc is:", F(10, 3), "   Ohms", nl}, 49.1234f);
         },
         {"\r\n", "Zc is:    49.123   Ohms\r\n", "\r\n"}},
        {"two literals joined",
         [] {
             vex_wseq_fmt({nl, "Want to get the length of MS to obtain",
                           "the desired phase shift? Yes(1), No(2)", nl});
         },
         {"\r\n",
          "Want to get the length of MS to obtainthe desired phase shift? Yes(1), No(2)\r\n",
          "\r\n"}},
        {"NaN field",
         [] {
             vex_wseq_fmt({nl, "Zc is:", F(10, 3), "   Ohms", nl}, std::nanf(""));
         },
         {"\r\n", "Zc is: NaN         Ohms\r\n", "\r\n"}},
        {"overflowing field",
         [] {
             vex_wseq_fmt({nl, "Zc is:", F(10, 3), "   Ohms", nl}, -1.0e9f);
         },
         {"\r\n", "Zc is:**********   Ohms\r\n", "\r\n"}},
        {"two statements",
         [] {
             vex_wseq_fmt({nl, "Relative error is:", F(10, 2), "%", nl}, 0.125f);
             vex_wseq_fmt({nl, "Wavelength of the MS Line is:", F(10, 5), "   mm", nl}, INFINITY);
         },
         {"\r\n", "Relative error is:      0.13%\r\n", "\r\n", "\r\n",
          "Wavelength of the MS Line is: Infinity    mm\r\n", "\r\n"}},
        {"long record",
         [&long_text] {
             vex_wseq_fmt({nl, long_text.c_str(), nl});
         },
         {"\r\n", long_text + "\r\n", "\r\n"}},
    };
    for (const statement_case& c : cases) {
        SCOPED_TRACE(c.name);
        const child_output out = run_with_packet_output(c.statements);
        EXPECT_EQ(out.writes, c.writes);
        EXPECT_EQ(out.err, "");
        EXPECT_TRUE(WIFEXITED(out.status) && WEXITSTATUS(out.status) == 0) << out.status;
    }
}

// A record that cannot get the memory it needs is message 66; the records written before
// it stay written. The child limits its address space below what the record needs.
TEST(OutputStatement, RecordThatCannotGrowIsMessage66) {
    if (const char* why = address_limit_unavailable()) GTEST_SKIP() << why;
    const child_output out = run_with_packet_output([] {
        const std::string huge(std::size_t(64) << 20, 'x');
        // Room for the report, not for a second copy of the text.
        if (!limit_address_space(std::size_t(16) << 20)) std::_Exit(1);
        vex_wseq_fmt({nl, huge.c_str(), nl});
        std::_Exit(0);
    });
    EXPECT_EQ(out.writes, std::vector<std::string>{"\r\n"});
    EXPECT_EQ(
        out.err,
        "vexrtl: severe (66): output statement overflows record, unit -1, file CONOUT$\r\r\n");
    EXPECT_TRUE(WIFEXITED(out.status) && WEXITSTATUS(out.status) == 66) << out.status;
}

volatile sig_atomic_t interruptions = 0;

void count_interruption(int) {
    interruptions = interruptions + 1;
}

bool is_sleeping(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const std::size_t close_paren = text.rfind(')');
    return close_paren != std::string::npos && close_paren + 2 < text.size() &&
           text[close_paren + 2] == 'S';
}

// A write that a signal interrupts after part of the record went out returns that part;
// the statement writes the rest with further requests, so no byte is lost. The record is
// far longer than the pipe holds: the child blocks in its write until the signal comes.
TEST(OutputStatement, PartialWriteIsFinished) {
    int out_pipe[2];
    ASSERT_EQ(::pipe(out_pipe), 0);
    ASSERT_GT(::fcntl(out_pipe[1], F_SETPIPE_SZ, 4096), 0);
    const std::string text(std::size_t(256) << 10, 'p');
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(out_pipe[1], 1);
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        struct sigaction action {};
        action.sa_handler = count_interruption; // no SA_RESTART: the write returns early
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGUSR1, &action, nullptr);
        prepare_child_unit();
        vex_wseq_fmt({nl, text.c_str(), nl});
        std::_Exit(interruptions);
    }
    ::close(out_pipe[1]);
    // The child waits in its write of the long record, part of which is in the pipe
    // already (after the first record's 2 bytes): the interrupted write returns that part.
    int queued = 0;
    for (int tries = 0; tries < 2000; ++tries) {
        if (::ioctl(out_pipe[0], FIONREAD, &queued) == 0 && queued > 2 && is_sleeping(pid)) break;
        ::usleep(5000);
    }
    EXPECT_GT(queued, 2);
    ::kill(pid, SIGUSR1);
    const std::string written = read_all(out_pipe[0]);
    ::close(out_pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(written.size(), text.size() + 6);
    EXPECT_TRUE(written == "\r\n" + text + "\r\n\r\n") << "the record came out incomplete";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the signal reached the child during its write";
}

} // namespace
