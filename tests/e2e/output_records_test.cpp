// The write requests of a whole run: the program's standard output is a SOCK_SEQPACKET
// socket, which keeps the boundary of every request, so each record and the pause prompt
// must arrive as one message of its own.
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"

namespace {

// Forks the program with all its answers already waiting in a pipe, gathers its output message by
// message until the sending end is closed, then compares the list of messages and the exit status.
TEST(OutputRecords, AnalysisRunWritesEachRecordInOneRequest) {
    std::vector<std::string> env_strings = program_environment({{"VEX_DISABLE_STACK_TRACE", "1"}});
    std::vector<char*> envp;
    // envp borrows these strings' buffers, so env_strings must stay alive and unchanged until the
    // exec.
    for (std::string& s : env_strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    int packets[2], in_pipe[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, packets), 0);
    ASSERT_EQ(::pipe(in_pipe), 0);
    // 1 picks analysis, then come constant 4.4, height 1.6 and width 3.0; the empty last line
    // answers the pause.
    const std::string replies = "1\n4.4\n1.6\n3.0\n\n";
    ASSERT_EQ(::write(in_pipe[1], replies.data(), replies.size()),
              static_cast<ssize_t>(replies.size()));
    ::close(in_pipe[1]);
    // The pipe's write end is closed before this, so the child inherits no copy that would hold
    // back end of input.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(in_pipe[0], 0);
        ::dup2(packets[1], 1);
        for (int fd : {in_pipe[0], packets[0], packets[1]})
            ::close(fd);
        exec_microstrip(envp.data());
        std::_Exit(127);
    }
    ::close(in_pipe[0]);
    ::close(packets[1]);
    std::vector<std::string> writes;
    char message[4096];
    for (;;) {
        ssize_t n = ::recv(packets[0], message, sizeof message, 0);
        if (n < 0 && errno == EINTR) continue;
        // 0 comes only when no copy of packets[1] is open, so the parent must close its own first
        // or wait forever.
        if (n <= 0) break;
        writes.emplace_back(message, static_cast<std::size_t>(n));
    }
    ::close(packets[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);

    std::vector<std::string> expected;
    // Each text makes three messages, so five texts give 15 and the prompt is the 16th.
    for (const char* text :
         {"An ANALYSIS problem (1) or a DESIGN problem (2)?",
          "Input the dielectric constant of the substrate",
          "Input the height of the substrate (Unit: mm)",
          "Input the width of the microstrip (Unit: mm)", "Zc is:    50.821   Ohms"})
        expected.insert(expected.end(), {"\r\n", std::string(text) + "\r\n", "\r\n"});
    expected.push_back("Vexlan Pause - Enter command<CR> or <CR> to continue.\n");
    EXPECT_EQ(writes, expected);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
