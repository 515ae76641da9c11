#include "runtime/inherited_signals.hpp"

#include <cstring>

namespace {

struct write_signal {
    int signo;
    bool inherited_ignored;
};

// Written once by the start-up, before the console-event thread exists; read afterwards on
// the dialog thread.
write_signal write_signals[] = {{SIGPIPE, false}, {SIGXFSZ, false}};
bool taken_over = false;

bool ignored_now(int signo) {
    struct sigaction current {};
    return sigaction(signo, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Whether the program was started with signo ignored.
bool inherited_ignored(int signo) {
    if (taken_over)
        for (const write_signal& taken : write_signals)
            if (taken.signo == signo) return taken.inherited_ignored;
    // The run-time ignores no other signal: one ignored now was ignored from the start.
    return ignored_now(signo);
}

} // namespace

void vex_ignore_write_signals() {
    if (taken_over) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (write_signal& taken : write_signals) {
        // Only read after the call filled it.
        struct sigaction inherited;
        if (sigaction(taken.signo, &ignore, &inherited) == 0)
            taken.inherited_ignored = inherited.sa_handler == SIG_IGN;
    }
    taken_over = true;
}

vex_command_signals vex_signals_for_commands() {
    vex_command_signals signals;
    // Every bit set rather than sigfillset: that one leaves out the C library's own
    // real-time signals, which posix_spawn would then hand to the command as ignored.
    std::memset(&signals.defaults, 0xFF, sizeof signals.defaults);
    for (int signo = 1; signo < NSIG; ++signo)
        if (inherited_ignored(signo)) sigdelset(&signals.defaults, signo);
    sigemptyset(&signals.mask);
    return signals;
}
