#include "support/live_program.hpp"

#include "support/run_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// In the child, before exec: the signal state a shell gives a foreground command, and no
// core files from the faults the tests provoke.
void prepare_child(const live_options& options) {
    for (int signo = 1; signo < NSIG; ++signo)
        signal(signo, SIG_DFL);
    for (int signo : options.ignored_signals)
        signal(signo, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
}

} // namespace

live_program::live_program(const live_options& options) : terminal_(options.terminal) {
    std::vector<std::string> env_strings = program_environment(options.env);
    std::vector<char*> envp;
    for (auto& s : env_strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    int err_pipe[2];
    if (pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (terminal_) {
        int master = -1;
        pid_ = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid_ < 0) throw std::runtime_error("forkpty failed");
        if (pid_ == 0) {
            dup2(err_pipe[1], 2);
            prepare_child(options);
            exec_microstrip(envp.data());
            _exit(127);
        }
        in_fd_ = out_fd_ = master;
    } else {
        int in_pipe[2], out_pipe[2];
        if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        if (options.output_pipe_full) {
            // Filled before the child shares the pipe, and blocking again before it starts:
            // without a reader the run's first write waits until finish reads the pipe.
            const int flags = fcntl(out_pipe[1], F_GETFL);
            fcntl(out_pipe[1], F_SETFL, flags | O_NONBLOCK);
            const std::string block(4096, '#');
            for (ssize_t w; (w = write(out_pipe[1], block.data(), block.size())) > 0;)
                filler_ += static_cast<std::size_t>(w);
            fcntl(out_pipe[1], F_SETFL, flags);
            output_held_ = true;
        }
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            dup2(in_pipe[0], 0);
            dup2(out_pipe[1], 1);
            dup2(err_pipe[1], 2);
            prepare_child(options);
            exec_microstrip(envp.data());
            _exit(127);
        }
        close(in_pipe[0]);
        close(out_pipe[1]);
        in_fd_ = in_pipe[1];
        out_fd_ = out_pipe[0];
    }
    close(err_pipe[1]);
    err_fd_ = err_pipe[0];
}

live_program::~live_program() {
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (in_fd_ >= 0) close(in_fd_);
    if (out_fd_ >= 0 && out_fd_ != in_fd_) close(out_fd_);
    if (err_fd_ >= 0) close(err_fd_);
}

bool live_program::pump(int timeout_ms) {
    pollfd fds[2];
    int n = 0;
    if (out_fd_ >= 0 && !output_held_) fds[n++] = {out_fd_, POLLIN, 0};
    if (err_fd_ >= 0) fds[n++] = {err_fd_, POLLIN, 0};
    if (n == 0) return false;
    if (poll(fds, static_cast<nfds_t>(n), timeout_ms) <= 0) return out_fd_ >= 0;
    for (int i = 0; i < n; ++i) {
        if (fds[i].revents == 0) continue;
        char buf[65536];
        ssize_t r = read(fds[i].fd, buf, sizeof buf);
        bool is_out = fds[i].fd == out_fd_;
        if (r > 0 && is_out && filler_ > 0) {
            const std::size_t skipped = std::min(filler_, static_cast<std::size_t>(r));
            filler_ -= skipped;
            out_.append(buf + skipped, static_cast<std::size_t>(r) - skipped);
        } else if (r > 0) {
            (is_out ? out_ : err_).append(buf, static_cast<std::size_t>(r));
        } else if (r == 0 || errno != EINTR) {
            // A terminal whose other side is gone reads as EIO: the end of its output.
            if (is_out) {
                if (!terminal_) close(out_fd_);
                out_fd_ = -1;
            } else {
                close(err_fd_);
                err_fd_ = -1;
            }
        }
    }
    return out_fd_ >= 0;
}

bool live_program::wait_for_output(const std::string& text, std::size_t from, int timeout_seconds) {
    const double deadline = now() + timeout_seconds;
    while (out_.find(text, from) == std::string::npos) {
        if (now() > deadline || !pump(100)) return out_.find(text, from) != std::string::npos;
    }
    return true;
}

// The main thread's file of that name under /proc, read whole.
std::string live_program::main_thread_file(const char* name) const {
    std::ifstream file("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/" +
                       name);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool live_program::wait_until_blocked(int timeout_seconds) {
    const double deadline = now() + timeout_seconds;
    while (now() < deadline) {
        const std::string text = main_thread_file("stat");
        std::size_t close_paren = text.rfind(')');
        if (close_paren != std::string::npos && close_paren + 2 < text.size() &&
            text[close_paren + 2] == 'S')
            return true;
        pump(10);
    }
    return false;
}

// The kernel shows the number of the request a sleeping thread waits in (and "running" for
// a thread that runs).
bool live_program::wait_until_writing(int timeout_seconds) {
    const double deadline = now() + timeout_seconds;
    const std::string in_write = std::to_string(SYS_write) + " ";
    while (now() < deadline) {
        if (main_thread_file("syscall").starts_with(in_write)) return true;
        pump(10);
    }
    return false;
}

void live_program::type(const std::string& bytes) {
    if (in_fd_ < 0) return;
    // A run that has already ended (a signal sent a moment before) closes its input: the
    // write fails instead of ending the test program. The child restores the default.
    static const bool no_broken_pipe_signal = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)no_broken_pipe_signal;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = write(in_fd_, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
}

void live_program::send_signal(int signo) {
    // Under the emulator a signal sent to the process stays with whichever thread the kernel
    // gave it to, even one whose mask blocks it: the emulator does not pass it on. A fault
    // signal goes to the dialog thread itself, which is where the kernel delivers it when
    // the program runs natively (the event thread blocks the fault signals).
    const bool fault_signal = signo == SIGSEGV || signo == SIGBUS || signo == SIGTRAP ||
                              signo == SIGILL || signo == SIGFPE || signo == SIGSYS;
    if (under_emulator() && fault_signal)
        tgkill(pid_, pid_, signo);
    else
        kill(pid_, signo);
}

void live_program::hang_up() {
    if (!terminal_ || in_fd_ < 0) return;
    close(in_fd_);
    in_fd_ = out_fd_ = -1;
}

void live_program::close_input() {
    if (terminal_ || in_fd_ < 0) return;
    close(in_fd_);
    in_fd_ = -1;
}

program_result live_program::finish(int timeout_seconds) {
    output_held_ = false;
    const double deadline = now() + timeout_seconds;
    while (!reaped_) {
        if (waitpid(pid_, &status_, WNOHANG) == pid_) {
            reaped_ = true;
        } else if (now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            reaped_ = true;
        } else {
            pump(50);
        }
    }
    // What the run wrote before it ended is in the pipes already. A command that the run
    // started may still hold them open, so drain what is there without waiting for the end.
    for (;;) {
        pollfd probe[2];
        int n = 0;
        if (out_fd_ >= 0) probe[n++] = {out_fd_, POLLIN, 0};
        if (err_fd_ >= 0) probe[n++] = {err_fd_, POLLIN, 0};
        if (n == 0 || poll(probe, static_cast<nfds_t>(n), 100) <= 0) break;
        pump(0);
    }
    program_result result;
    result.out = out_;
    result.err = without_emulator_notice(err_);
    result.status = status_;
    return result;
}
