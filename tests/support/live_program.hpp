// Runs the built program as a live conversation: standard input and output on pipes or on
// a pseudo-terminal (the program's controlling terminal, as in a console window), standard
// error always on a pipe. A test waits for a prompt, types, sends a signal or hangs the
// terminal up, and then collects what the run wrote and how it ended.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "support/run_program.hpp"

struct live_options {
    std::map<std::string, std::string> env; // added to the environment (VEX switches removed)
    bool terminal = false;                  // standard input and output on a pseudo-terminal
    std::vector<int> ignored_signals;       // started with these signals ignored
    // Through pipes only: the pipe to standard output starts full and is not read before
    // finish, so the run's first record waits in its write.
    bool output_pipe_full = false;
};

class live_program {
  public:
    explicit live_program(const live_options& options = {});
    ~live_program(); // a process still running is killed
    live_program(const live_program&) = delete;
    live_program& operator=(const live_program&) = delete;

    pid_t pid() const { return pid_; }
    // Standard output so far (on a terminal: what the terminal shows, echo included).
    const std::string& out() const { return out_; }

    // Reads standard output until text has arrived after the first `from` bytes; false when
    // it does not arrive within the timeout or the output ends first.
    bool wait_for_output(const std::string& text, std::size_t from = 0, int timeout_seconds = 10);
    // Waits until the program's main thread sleeps in the kernel (in a read, in a wait).
    bool wait_until_blocked(int timeout_seconds = 10);
    // Waits until the program's main thread sleeps in a write request (not under an
    // emulator, whose own requests are what the kernel shows).
    bool wait_until_writing(int timeout_seconds = 10);

    void type(const std::string& bytes); // to standard input, or typed on the terminal
    void send_signal(int signo);         // kill(pid, signo); see the definition
    void hang_up();                      // closes the terminal's master side
    void close_input();                  // through pipes: the end of standard input

    // Waits for the end of the run and collects the rest of its output.
    program_result finish(int timeout_seconds = 20);

  private:
    bool pump(int timeout_ms); // reads what is available; false once standard output ended
    std::string main_thread_file(const char* name) const;
    pid_t pid_ = -1;
    int in_fd_ = -1;  // the pipe to standard input, or the terminal's master side
    int out_fd_ = -1; // the pipe from standard output, or the master side again
    int err_fd_ = -1;
    bool terminal_ = false;
    bool output_held_ = false; // standard output is not read until finish
    std::size_t filler_ = 0;   // bytes put in the output pipe before the run, not output
    bool reaped_ = false;
    int status_ = 0;
    std::string out_, err_;
};
