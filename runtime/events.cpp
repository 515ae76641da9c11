// Console events: the interrupt (control-C), quit (control-BREAK) and hang-up (window-CLOSE)
// signals, blocked in every thread and taken by a thread of their own through a signal
// descriptor. The report, the closing of the units and the end of the process then run in
// ordinary code, not in a signal handler, wherever the dialog thread stands. At the normal
// end the dialog thread asks the event thread to stop, and the event thread decides: a
// console signal already pending comes before the request.
#include "runtime/events.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "runtime/condition.hpp"
#include "runtime/diags.hpp"
#include "runtime/ending.hpp"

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

sigset_t awaited;            // the console signals taken (those not inherited as ignored)
int signal_fd = -1;          // those signals, read by the event thread
int stop_pipe[2] = {-1, -1}; // the normal end's request to stop
pthread_t event_thread;
std::atomic<bool> thread_started{false};
// Set before the event thread takes a signal off the process's pending set: whoever finds
// no console signal pending and then this still clear knows that none has arrived.
std::atomic<bool> event_arriving{false};

// A descriptor of the run-time's own is kept above the standard streams: a program started
// with one of them closed would otherwise read or write it in their place.
int above_standard_streams(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

void* wait_for_events(void*) {
    pollfd ready[2] = {{signal_fd, POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
    for (;;) {
        if (::poll(ready, 2, -1) < 0) continue;
        // A console signal that arrived before the stop request comes first.
        if ((ready[0].revents & POLLIN) != 0) {
            event_arriving.store(true);
            signalfd_siginfo info{};
            if (::read(signal_fd, &info, sizeof info) != sizeof info) continue;
            for (const console_event& event : console_events)
                if (event.signo == static_cast<int>(info.ssi_signo))
                    vex_console_event(event.number);
            continue;
        }
        if (ready[1].revents != 0) return nullptr;
    }
}

// The descriptors the event thread waits on; false when one cannot be had.
bool open_event_descriptors() {
    signal_fd = above_standard_streams(::signalfd(-1, &awaited, SFD_CLOEXEC | SFD_NONBLOCK));
    if (signal_fd < 0) return false;
    if (::pipe2(stop_pipe, O_CLOEXEC) != 0) return false;
    stop_pipe[0] = above_standard_streams(stop_pipe[0]);
    stop_pipe[1] = above_standard_streams(stop_pipe[1]);
    return stop_pipe[0] >= 0 && stop_pipe[1] >= 0;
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
    // The thread returns only when the normal end asks it to stop, which joins it.
    const bool started = open_event_descriptors() &&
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

void vex_stop_console_events() {
    if (!thread_started.load() || pthread_equal(pthread_self(), event_thread)) return;
    const char request = 's';
    ssize_t written;
    while ((written = ::write(stop_pipe[1], &request, 1)) < 0 && errno == EINTR) {}
    if (written != 1) return;
    // The thread ends when no event came first; otherwise it ends the process, and this
    // thread waits here for that.
    pthread_join(event_thread, nullptr);
    thread_started.store(false);
}

namespace {
// Pending first, then the mark: a signal taken between the two was marked before it was
// taken, so it is seen one way or the other.
bool console_event_arrived() {
    sigset_t pending;
    if (sigpending(&pending) == 0)
        for (const console_event& event : console_events)
            if (sigismember(&awaited, event.signo) && sigismember(&pending, event.signo))
                return true;
    return event_arriving.load();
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
