// Console events: the interrupt (control-C), quit (control-BREAK) and hang-up (window-CLOSE)
// signals, taken by a thread of their own with sigwait. The report, the closing of the units
// and the end of the process then run in ordinary code, not in a signal handler, wherever
// the dialog thread stands.
#include "runtime/events.hpp"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "runtime/condition.hpp"
#include "runtime/diags.hpp"
#include "runtime/lifecycle.hpp"

namespace {

struct console_event {
    int signo;
    int number;
    const char* name;
};

constexpr console_event console_events[] = {
    {SIGINT, 0, "control-C"},
    {SIGQUIT, 1, "control-BREAK"},
    {SIGHUP, 2, "window-CLOSE"},
};

constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGTRAP, SIGILL, SIGFPE, SIGSYS};

// The thread only waits, reports and closes the units: a small stack does.
constexpr std::size_t event_thread_stack = 64 * 1024;

sigset_t awaited;
pthread_t event_thread;
std::atomic<bool> thread_started{false};
std::atomic<bool> event_taken{false};

void* wait_for_events(void*) {
    for (;;) {
        int signo = 0;
        if (sigwait(&awaited, &signo) != 0) continue;
        event_taken.store(true);
        for (const console_event& event : console_events)
            if (event.signo == signo) vex_console_event(event.number);
    }
    return nullptr;
}

// The interrupt ends the run as an interrupt: with its default action restored and the
// signal unblocked, raising it again ends the process by the signal, and the parent sees
// an interrupted run (a shell reports 130) rather than success.
[[noreturn]] void end_by_interrupt() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
    raise(SIGINT);
    // Not reached unless something keeps the signal from ending the process.
    vex_terminate(0);
}

} // namespace

void vex_start_console_events() {
    sigemptyset(&awaited);
    for (const console_event& event : console_events) {
        // A signal the process was started with ignored stays ignored (a job started in the
        // background, nohup): the user asked for the run not to end by it.
        struct sigaction current {};
        if (sigaction(event.signo, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        sigaddset(&awaited, event.signo);
    }
    pthread_sigmask(SIG_BLOCK, &awaited, nullptr);

    // The thread starts with the fault signals blocked as well, so that a fault signal sent
    // to the process reaches the dialog thread, where the fault handler has its stack.
    sigset_t thread_mask, saved;
    sigemptyset(&thread_mask);
    for (int signo : fault_signals)
        sigaddset(&thread_mask, signo);
    pthread_sigmask(SIG_BLOCK, &thread_mask, &saved);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, event_thread_stack);
    // The thread never returns, so it is never joined: nothing is gained by detaching it.
    const bool started = pthread_create(&event_thread, &attributes, wait_for_events, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    thread_started.store(started);

    // Without the thread nobody would take the signals: they keep their default actions.
    if (!started)
        for (const console_event& event : console_events)
            sigdelset(&saved, event.signo);
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

void vex_console_event(int number) {
    const char* name = nullptr;
    for (const console_event& event : console_events)
        if (event.number == number) name = event.name;
    if (name == nullptr) return; // not ours: the platform's default applies
    vex_report_event(vex_condition(VEX_ERROR, VEX_MSG_ABORTING), name);
    if (number == 0) {
        vex_exit_handler();
        end_by_interrupt();
    }
    vex_terminate(number);
}

namespace {
bool console_event_arrived() {
    if (event_taken.load()) return true;
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (const console_event& event : console_events)
        if (sigismember(&awaited, event.signo) && sigismember(&pending, event.signo)) return true;
    return false;
}

// A hung-up terminal refuses its control requests with EIO; a live one answers them.
bool is_or_was_terminal(int fd) {
    if (fd < 0) return false;
    return isatty(fd) != 0 || errno == EIO;
}

// The kernel wakes a terminal's readers before it signals the hang-up to the process, so a
// read ended by a hang-up can see the end of its input a moment before the signal.
bool console_event_arrives_soon(int fd) {
    // Let the kernel and the event thread run once: enough for a signal already sent.
    sched_yield();
    if (console_event_arrived()) return true;
    if (!is_or_was_terminal(fd)) return false;
    constexpr timespec step{0, 5 * 1000 * 1000};
    for (int waited = 0; waited < 40; ++waited) { // up to 200 ms, only after a terminal read
        nanosleep(&step, nullptr);
        if (console_event_arrived()) return true;
    }
    return false;
}
} // namespace

void vex_yield_to_console_event(int fd) {
    if (!thread_started.load() || pthread_equal(pthread_self(), event_thread)) return;
    if (!console_event_arrived() && !console_event_arrives_soon(fd)) return;
    // The event thread ends the process; the console signals stay blocked here, so nothing
    // wakes this thread before that.
    for (;;)
        pause();
}
