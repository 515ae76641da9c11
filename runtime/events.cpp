// Console events: the interrupt (control-C), quit (control-BREAK) and hang-up (window-CLOSE)
// signals, blocked in every thread and taken by a thread of their own through a signal
// descriptor. The report, the closing of the units and the end of the process then run in
// ordinary code, not in a signal handler, wherever the dialog thread stands. At the normal
// end the dialog thread decides without stopping the thread: a console signal still pending
// it takes and handles itself, one the event thread has begun to take it leaves to that
// thread; either way the event ends the run.
#include "runtime/events.hpp"

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>

#include "runtime/condition.hpp"
#include "runtime/descriptor.hpp"
#include "runtime/ending.hpp"
#include "runtime/reporter.hpp"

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

// The thread only waits, reports and closes the units: a small stack does.
constexpr std::size_t event_thread_stack = 64 * 1024;

sigset_t awaited; // the console signals taken (those not inherited as ignored)
// The same signals as a list, for the look at the pending ones.
int awaited_signals[std::size(console_events)];
int awaited_count = 0;
int signal_fd = -1; // those signals, read by the event thread (and once by the normal end)
pthread_t event_thread;
std::atomic<bool> thread_started{false};
// Set before the event thread takes a signal off the process's pending set: whoever finds
// no console signal pending and then this still clear knows that none has arrived.
std::atomic<bool> event_arriving{false};

// Handles the console signal read from the descriptor. Returns for a signal that is none of
// ours, which the descriptor never holds.
void handle_signal(const signalfd_siginfo& info) {
    for (const console_event& event : console_events)
        if (event.signo == static_cast<int>(info.ssi_signo)) vex_console_event(event.number);
}

void* wait_for_events(void*) {
    pollfd ready{signal_fd, POLLIN, 0};
    for (;;) {
        if (::poll(&ready, 1, -1) < 0) continue;
        if ((ready.revents & POLLIN) == 0) continue;
        event_arriving.store(true);
        // The descriptor does not block: when the normal end took the signal first, this
        // finds nothing and waits again (that end handles it and ends the run).
        signalfd_siginfo info{};
        if (::read(signal_fd, &info, sizeof info) == sizeof info) handle_signal(info);
    }
}

// The descriptor the event thread waits on; false when it cannot be had.
bool open_event_descriptor() {
    signal_fd = vex_above_standard_streams(::signalfd(-1, &awaited, SFD_CLOEXEC | SFD_NONBLOCK));
    return signal_fd >= 0;
}

} // namespace

void vex_start_console_events() {
    sigemptyset(&awaited);
    awaited_count = 0;
    for (const console_event& event : console_events) {
        // A signal the process was started with ignored stays ignored (a job started in the
        // background, nohup): the user asked for the run not to end by it.
        // Only read after the call filled it: left uninitialised, as clearing it costs more
        // than the call.
        struct sigaction current;
        if (sigaction(event.signo, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        sigaddset(&awaited, event.signo);
        awaited_signals[awaited_count++] = event.signo;
    }
    pthread_sigmask(SIG_BLOCK, &awaited, nullptr);

    // The thread starts with every signal blocked (sigfillset leaves out the C library's own),
    // the fault signals among them: a signal sent to the process reaches the dialog thread,
    // where the fault handler has its stack. The thread takes nothing but what its
    // descriptor holds, and every other signal keeps its action, whichever thread takes it.
    // One call, where adding the fault signals one by one took seven.
    sigset_t thread_mask, saved;
    sigfillset(&thread_mask);
    pthread_sigmask(SIG_BLOCK, &thread_mask, &saved);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, event_thread_stack);
    // The thread never returns: the run ends while it waits (or, once the ending is
    // claimed, while it waits for that end), so it is never joined.
    const bool started = open_event_descriptor() &&
                         pthread_create(&event_thread, &attributes, wait_for_events, nullptr) == 0;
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
    // The first fatal report or event ends the run; an event that comes second says nothing.
    if (vex_claim_ending(number) == vex_claim::lost) vex_wait_for_end();
    vex_report_event(vex_condition(VEX_ERROR, VEX_MSG_ABORTING), name);
    if (number == 0) {
        // The interrupt ends the run as an interrupt: the parent sees an interrupted run (a
        // shell reports 130) rather than success.
        vex_exit_handler();
        vex_end_by_interrupt();
    }
    vex_terminate(number);
}

namespace {
// Whether one of the console signals taken is pending for this thread or the process.
bool console_signal_pending() {
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (int i = 0; i < awaited_count; ++i)
        if (sigismember(&pending, awaited_signals[i])) return true;
    return false;
}
} // namespace

void vex_settle_console_events() {
    if (!thread_started.load() || pthread_equal(pthread_self(), event_thread)) return;
    // A console signal still pending is taken here and handled on this thread, as the event
    // thread would: its report and status end the run. The read takes a signal sent to the
    // process as well as one sent to this thread alone, which the event thread never sees;
    // when the event thread took the signal first, the read finds nothing. Asked for only
    // when sigpending shows one: the usual end costs one call that is no cancellation point.
    if (console_signal_pending()) {
        signalfd_siginfo info{};
        if (::read(signal_fd, &info, sizeof info) == sizeof info) handle_signal(info);
    }
    // None pending: either none has come, or the event thread has begun to take one. That
    // thread marks a signal before it takes it off the pending set, so a signal no longer
    // pending for the look above is marked by now; a marked one ends the run on that thread.
    if (event_arriving.load()) vex_wait_for_end();
    // A signal sent from here on finds the ending claimed by the normal end (or claims it
    // first, and then the normal end waits for it): one way or the other the run ends once.
}

namespace {
// Pending first, then the mark: a signal taken between the two was marked before it was
// taken, so it is seen one way or the other.
bool console_event_arrived() {
    return console_signal_pending() || event_arriving.load();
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
    // The event thread ends the process.
    vex_wait_for_end();
}
