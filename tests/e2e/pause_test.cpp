// The end-of-run pause, driven through pipes: the call forms and buffer limits by running
// vex_pause in a child process, the conversation with a console-like user through the
// built program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "console/pause.hpp"
#include "runtime/inherited_signals.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace {

const std::string prompt = "Vexlan Pause - Enter command<CR> or <CR> to continue.\n";

// A child process with its standard input and output on pipes. Every wait is bounded, so
// a pause that does not end fails the test instead of hanging it.
class Conversation {
  public:
    explicit Conversation(const std::function<void()>& body) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            for (int fd : {in[0], in[1], out[0], out[1], null})
                close(fd);
            body();
            _exit(0);
        }
        close(in[0]);
        close(out[1]);
        to_child_ = in[1];
        from_child_ = out[0];
    }
    ~Conversation() {
        close_input();
        if (from_child_ >= 0) close(from_child_);
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void send(const std::string& bytes) {
        // Small answers go into the pipe in one write, so the child's one read sees all of
        // them at once.
        ASSERT_EQ(write(to_child_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void close_input() {
        if (to_child_ >= 0) close(to_child_);
        to_child_ = -1;
    }
    // Collects output until it ends with suffix; false when the child ends the output first
    // or nothing more arrives for a long time.
    bool read_until(const std::string& suffix) {
        while (!(out.size() >= suffix.size() &&
                 out.compare(out.size() - suffix.size(), suffix.size(), suffix) == 0)) {
            if (!read_some()) return false;
        }
        return true;
    }
    // Waits for the child to end (its input may still be open) and returns its exit code,
    // -1 when it was killed or did not end in time.
    int wait_exit() {
        while (read_some()) {}
        for (int i = 0; i < 3000; ++i) {
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    std::string out;

  private:
    bool read_some() {
        if (from_child_ < 0) return false;
        pollfd p{from_child_, POLLIN, 0};
        if (poll(&p, 1, 30'000) <= 0) return false;
        char buf[4096];
        ssize_t n = read(from_child_, buf, sizeof buf);
        if (n <= 0) {
            close(from_child_);
            from_child_ = -1;
            return false;
        }
        out.append(buf, std::size_t(n));
        return true;
    }

    pid_t pid_ = -1;
    int to_child_ = -1, from_child_ = -1;
    bool reaped_ = false;
};

struct PromptCase {
    const char* text;
    int length;
    std::string shown;
};

TEST(Pause, PromptForEachFormOfTheCall) {
    const PromptCase cases[] = {
        {"", 0, prompt},
        {"ignored", 0, prompt},
        {nullptr, 5, prompt},
        {"abc", -1, prompt},
        {"7", 1, "Vexlan Pause - 7\n"},
        {"0042", 4, "Vexlan Pause - 0042\n"},
        {"12a", 3, "12a\n"},
        {"Press Enter", 11, "Press Enter\n"},
        {"1234", 2, "Vexlan Pause - 12\n"}, // only length bytes count
    };
    for (const PromptCase& c : cases) {
        Conversation run([&] { vex_pause(c.text, c.length); });
        run.send("\n");
        EXPECT_EQ(run.wait_exit(), 0);
        EXPECT_EQ(run.out, c.shown)
            << "text " << (c.text ? c.text : "(null)") << ", length " << c.length;
    }
}

TEST(Pause, TextLongerThanThePromptBufferIsCut) {
    const std::string text(3000, 'x');
    Conversation run([&] { vex_pause(text.c_str(), int(text.size())); });
    run.send("\n");
    EXPECT_EQ(run.wait_exit(), 0);
    EXPECT_EQ(run.out, std::string(1023, 'x') + "\n");
}

TEST(Pause, OnlyTheFirstByteOfAPieceDecides) {
    struct Case {
        const char* input;
        std::string out;
    } cases[] = {
        {"\r\n", prompt},
        {"\n", prompt},
        {"\rmore text\n", prompt},
        // Several lines in one read are one command line: both run, then the end of the
        // input ends the pause.
        {"echo a\necho b\n\n", prompt + "a\nb\n" + prompt},
        {"echo crlf\r\n", prompt + "crlf\n" + prompt},
    };
    for (const Case& c : cases) {
        Conversation run([] { vex_pause("", 0); });
        run.send(c.input);
        run.close_input();
        EXPECT_EQ(run.wait_exit(), 0);
        EXPECT_EQ(run.out, c.out) << "input " << c.input;
    }
}

TEST(Pause, AnswerFillingTheBufferIsCutIntoPieces) {
    // The first 1024 bytes are one command line; the rest of the line is the next answer
    // (run as a command that cannot be found), and the end of the input ends the pause.
    const std::string first = "echo " + std::string(1019, 'A');
    Conversation run([] { vex_pause("", 0); });
    run.send(first + "BBBB\n");
    run.close_input();
    EXPECT_EQ(run.wait_exit(), 0);
    EXPECT_EQ(run.out, prompt + std::string(1019, 'A') + "\n" + prompt + prompt);
}

TEST(Pause, EndOfInputOrAFailedReadEndsThePause) {
    Conversation at_end([] { vex_pause("", 0); });
    at_end.close_input();
    EXPECT_EQ(at_end.wait_exit(), 0);
    EXPECT_EQ(at_end.out, prompt);

    Conversation closed_input([] {
        close(0);
        vex_pause("", 0);
    });
    EXPECT_EQ(closed_input.wait_exit(), 0);
    EXPECT_EQ(closed_input.out, prompt);
}

TEST(Pause, FailedPromptWriteIsIgnored) {
    const std::string path = make_temp_file("microstrip-pause");
    Conversation run([] {
        close(1);
        vex_pause("", 0);
    });
    // The pause goes on without its prompt: the command runs, then the end of the input
    // ends the pause.
    run.send(std::string("echo ran >") + path + "\n");
    run.close_input();
    EXPECT_EQ(run.wait_exit(), 0);
    char text[8] = {};
    const int fd = open(path.c_str(), O_RDONLY);
    EXPECT_EQ(read(fd, text, sizeof text), 4);
    close(fd);
    unlink(path.c_str());
    EXPECT_STREQ(text, "ran\n");
}

// The command gets the signal state the process was started with: what the run-time does
// to its own signals is undone, a signal ignored from the start stays ignored.
TEST(Pause, CommandGetsTheInheritedSignalState) {
    Conversation run([] {
        for (int signo = 1; signo < NSIG; ++signo)
            signal(signo, SIG_DFL);
        // As started: SIGTERM and SIGXFSZ ignored.
        signal(SIGTERM, SIG_IGN);
        signal(SIGXFSZ, SIG_IGN);
        // What the run-time does: the write signals ignored, the console-event signals
        // blocked, the fault signals handled.
        vex_ignore_write_signals();
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGINT);
        sigaddset(&blocked, SIGQUIT);
        sigaddset(&blocked, SIGHUP);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        signal(SIGSEGV, [](int) {});
        vex_pause("", 0);
    });
    run.send("grep -E '^Sig(Blk|Ign)' /proc/self/status\n");
    run.close_input();
    EXPECT_EQ(run.wait_exit(), 0);
    // Bit n-1 stands for signal n: SIGTERM (15) and SIGXFSZ (25).
    EXPECT_EQ(run.out, prompt + "SigBlk:\t0000000000000000\nSigIgn:\t0000000001004000\n" + prompt);
}

TEST(PauseConversation, CommandThenEnterEndsTheRun) {
    Conversation run([] { exec_microstrip(); });
    const std::string menu = "\r\nAn ANALYSIS problem (1) or a DESIGN problem (2)?\r\n\r\n";
    ASSERT_TRUE(run.read_until(menu));
    run.send("3\n");
    ASSERT_TRUE(run.read_until(menu + prompt));
    run.send("echo listed\n");
    ASSERT_TRUE(run.read_until(menu + prompt + "listed\n" + prompt));
    run.send("\r\n");
    // Standard input stays open: only the empty answer can end the run.
    EXPECT_EQ(run.wait_exit(), 0);
    EXPECT_EQ(run.out, menu + prompt + "listed\n" + prompt);
}

} // namespace
