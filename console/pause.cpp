// The end-of-run pause. It works on the process's standard input and output directly, not
// through the console units: the prompt goes out in one raw write, each answer is one raw
// read, and every answer that does not begin with a line end is run as a command.
#include "console/pause.hpp"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "runtime/events.hpp"
#include "runtime/inherited_signals.hpp"

extern char** environ;

namespace {

constexpr std::size_t buffer_size = 1024;
constexpr char fixed_prompt[] = "Vexlan Pause - Enter command<CR> or <CR> to continue.";
constexpr char numbered_prefix[] = "Vexlan Pause - ";

bool all_digits(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Fills the zeroed buffer with the prompt and returns its length. A text too long for the
// buffer is cut so that the prompt and its line feed still fit.
std::size_t build_prompt(const char* text, std::int32_t length, char (&buffer)[buffer_size]) {
    std::size_t n = 0;
    auto append = [&](const char* s, std::size_t count) {
        count = std::min(count, buffer_size - 1 - n);
        std::memcpy(buffer + n, s, count);
        n += count;
    };
    const std::size_t text_length = text != nullptr && length > 0 ? std::size_t(length) : 0;
    if (text_length == 0) {
        append(fixed_prompt, sizeof fixed_prompt - 1);
    } else if (all_digits(text, text_length)) {
        append(numbered_prefix, sizeof numbered_prefix - 1);
        append(text, text_length);
    } else {
        append(text, text_length);
    }
    buffer[n++] = '\n';
    return n;
}

// One write of the whole prompt; a failure is ignored.
void show_prompt(const char* prompt, std::size_t size) {
    while (write(STDOUT_FILENO, prompt, size) < 0 && errno == EINTR) {}
}

// Runs the command through /bin/sh and waits for it, with the signal state the program
// was started with: what the program has done with its own signals (the run-time blocks
// the console-event signals in this thread and takes them on a thread of its own, handles
// the fault signals and ignores the write signals) is undone, and a signal it was started
// with ignored stays ignored. Failures to start the command and its status are ignored.
void run_command(std::string command) {
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return;
    vex_command_signals signals = vex_signals_for_commands();
    posix_spawnattr_setsigdefault(&attr, &signals.defaults);
    posix_spawnattr_setsigmask(&attr, &signals.mask);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    char sh[] = "sh";
    char dash_c[] = "-c";
    char* argv[] = {sh, dash_c, command.data(), nullptr};
    pid_t pid;
    int rc = posix_spawn(&pid, "/bin/sh", nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return;
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

} // namespace

void vex_pause(const char* text, std::int32_t length) {
    char prompt[buffer_size] = {};
    const std::size_t prompt_size = build_prompt(text, length, prompt);
    show_prompt(prompt, prompt_size);

    char answer[buffer_size];
    for (;;) {
        std::memset(answer, 0, sizeof answer);
        ssize_t n;
        while ((n = read(STDIN_FILENO, answer, sizeof answer)) < 0 && errno == EINTR) {}
        // End of input or a failed read: no answer will come, so the run ends here as after
        // an empty line rather than prompting again without end. A terminal hang-up ends the
        // input and signals the process at once: its window-CLOSE report and status come
        // first.
        if (n <= 0) {
            vex_yield_to_console_event(STDIN_FILENO);
            return;
        }
        if (answer[0] == '\r' || answer[0] == '\n') return;

        // The answer up to its first zero byte (all 1024 bytes when there is none), with its
        // final line end removed: the shell would take a carriage return as part of the
        // last word.
        std::string command(answer, strnlen(answer, sizeof answer));
        if (!command.empty() && command.back() == '\n') {
            command.pop_back();
            if (!command.empty() && command.back() == '\r') command.pop_back();
        }
        run_command(std::move(command));
        show_prompt(prompt, prompt_size);
    }
}
