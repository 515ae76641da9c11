// Every way a run ends, in one place: the claim on the ending, the exit handler, the ends
// after a report, a console event or a fault, and the door the process leaves by.
#include "runtime/ending.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "runtime/env.hpp"
#include "runtime/exit_door.hpp"
#include "runtime/fault_context.hpp"
#include "runtime/report_stream.hpp"
#include "runtime/reporter.hpp"
#include "runtime/unit.hpp"
#include "runtime/write_all.hpp"

namespace {

// The thread that ends the run (0 while nobody has claimed it) and the status it began the
// ending with. Threads are told apart by their kernel id: cheap, and safe to ask for in a
// signal handler.
std::atomic<pid_t> ending_thread{0};
std::atomic<int> ending_status{0};
// The exit handler does its work once per process: it can be entered from the dialog thread
// and the console-event thread, and again from the report of a failed close.
std::atomic<bool> exit_handled{false};

pid_t this_thread() {
    return ::gettid();
}

// The debugger breakpoint after a severe report. A breakpoint trap with no debugger attached
// would only come back to our own fault handler (or kill the process by signal), so the
// trap is raised only when a tracer is really attached; otherwise the run ends normally.
bool tracer_attached() {
    int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[4096];
    ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    const char* field = std::strstr(text, "TracerPid:");
    if (field == nullptr) return false;
    field += std::strlen("TracerPid:");
    while (*field == ' ' || *field == '\t')
        ++field;
    return *field >= '1' && *field <= '9';
}

bool dump_flag_set() {
    const char* flag = std::getenv("vexl_dump_flag");
    if (flag == nullptr) flag = std::getenv("zarvex_dump_flag");
    return flag != nullptr && (flag[0] == 'Y' || flag[0] == 'y');
}

// Raises signo on this thread with its default action restored and the signal unblocked
// (the fault handler runs with its own signal blocked, the event thread with the console
// signals blocked): for the signals handed here, the default action ends the process.
void raise_with_default_action(int signo) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signo, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signo);
}

void claim_or_wait(int status) {
    if (vex_claim_ending(status) == vex_claim::lost) vex_wait_for_end();
}

// The status after a report of code that wrote message number: the code's own, or message
// 8's when the reporter found the values or the post-action unfit and reported that instead.
int status_after(vex_code code, int number) {
    return number == vex_number_of(code)
               ? static_cast<int>(code)
               : static_cast<int>(vex_severe(static_cast<unsigned>(number)));
}

} // namespace

vex_claim vex_claim_ending(int status) {
    const pid_t self = this_thread();
    pid_t holder = 0;
    if (ending_thread.compare_exchange_strong(holder, self)) {
        ending_status.store(status);
        return vex_claim::won;
    }
    return holder == self ? vex_claim::held : vex_claim::lost;
}

bool vex_ending_claimed_elsewhere() {
    const pid_t holder = ending_thread.load();
    return holder != 0 && holder != this_thread();
}

void vex_wait_for_end() {
    // The ending is this thread's own only when a test's exit door came back from it: leave
    // the same way again rather than wait for nobody.
    if (ending_thread.load() == this_thread()) vex_exit_process(ending_status.load());
    // The thread that holds the ending needs nothing from this one; the console signals stay
    // blocked here, so nothing but the end of the process wakes it for good.
    for (;;)
        ::pause();
}

void vex_exit_handler() {
    if (exit_handled.exchange(true)) return;
    const int count = vex_registered_unit_count();
    for (int i = 0; i < count; ++i) {
        vex_unit* unit = vex_registered_unit(i);
        // A unit in the middle of a statement (a read waiting on the other thread) is passed
        // over; the end of the process closes its channel.
        if (unit == nullptr || unit->claim(vex_unit_holder::exit_path) != vex_unit_holder::none)
            continue;
        const bool closed = unit->close();
        unit->unclaim(vex_unit_holder::exit_path);
        // The report ends the run; its own pass through here finds everything handled.
        if (!closed) vex_fatal_io(vex_post_action::none, vex_severe(VEX_MSG_CLOSE_ERROR), *unit);
    }
    vex_discard_fault_context();
}

void vex_terminate(int status) {
    claim_or_wait(status);
    vex_exit_handler();
    vex_exit_process(status);
}

void vex_end_normally() {
    claim_or_wait(0);
    vex_exit_handler();
    vex_exit_process_normally();
}

void vex_end_after_severe_report(int status) {
    vex_exit_handler();
    vex_discard_fault_context();
    if (vex_env_true("VEX__IS_DEBUGGER_PRESENT") && tracer_attached()) ::raise(SIGTRAP);
    if (dump_flag_set()) {
        // The abnormal end's own line goes to the error channel untranslated.
        static constexpr char text[] = "\r\nabnormal program termination\r\n";
        vex_settle_error_stream();
        vex_write_all(STDERR_FILENO, text, sizeof text - 1);
        vex_exit_process(3);
    }
    vex_exit_process(status);
}

void vex_fatal(vex_code code) {
    claim_or_wait(static_cast<int>(code));
    vex_end_after_severe_report(status_after(code, vex_report(code)));
}

void vex_fatal_unit(vex_code code, int unit_number, const char* file_name) {
    claim_or_wait(static_cast<int>(code));
    vex_end_after_severe_report(status_after(code, vex_report_unit(code, unit_number, file_name)));
}

void vex_fatal_internal_check(const char* source_file, int line) {
    const vex_code code = vex_severe(VEX_MSG_INTERNAL_CHECK);
    claim_or_wait(static_cast<int>(code));
    vex_report_internal_check(source_file, line);
    vex_end_after_severe_report(static_cast<int>(code));
}

void vex_fatal_io(vex_post_action post_action, vex_code code, vex_unit& unit) {
    claim_or_wait(static_cast<int>(code));
    // An internal check on a post-action the reporter does not know is reported instead.
    vex_end_after_severe_report(status_after(code, vex_report_io(post_action, code, unit)));
}

void vex_fatal_math(int number, const char* text) {
    claim_or_wait(3);
    vex_report_math(number, text);
    vex_end_after_severe_report(3);
}

void vex_end_by_interrupt() {
    // The parent sees a run ended by the interrupt (a shell reports 130), not success.
    raise_with_default_action(SIGINT);
    // Not reached unless something keeps the signal from ending the process.
    vex_exit_process(0);
}

void vex_end_by_signal(int signo) {
    // A fault, a trap and a signal sent by another process all end the process the same
    // way, and an attached debugger sees the signal first.
    raise_with_default_action(signo);
    // Not reached unless something keeps the signal from ending the process.
    vex_end_abnormally();
}

void vex_end_abnormally() {
    std::abort();
}

void vex_end_with_claimed_status() {
    vex_exit_process(ending_status.load());
}

void vex_end_at_once() {
    ::_exit(ending_status.load() & 0xFF);
}
