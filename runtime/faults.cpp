// The fault handler: processor faults reported through the one report path, on a stack of
// their own so that a stack overflow can be reported too.
//
// The fault may strike anywhere, with any lock of the process held by the faulting thread
// (the allocator's, the loader's, the standard streams'): the handler and everything it
// calls take no lock and allocate nothing from the heap. What they call, and why it is safe:
// - getenv (the VEX_ switches): reads the environment without a lock.
// - getrlimit, gettid, getpid, sigaction, pthread_sigmask, raise, mmap, munmap, open,
//   fcntl, read, readlink, write, dup2, close, nanosleep, _exit: system calls, safe in a
//   signal handler; getcontext, sigsetjmp and siglongjmp only save or restore registers.
// - memcpy, memset, strlen, strstr, strrchr: plain functions over memory.
// - the report's composition (report_compose, signal_safe_format): pure functions over
//   areas on the stack or mapped with mmap; no locale, no stdio.
// - the traceback: a walk along the chain of frame records that only reads memory (a fault
//   while reading ends the walk, through vex_run_guarded's sigsetjmp/siglongjmp), and a
//   module table noted at start-up; neither the unwinder nor dladdr, which lock.
// - the system's error texts: the C library's table read directly (strerrordesc_np),
//   not strerror, which translates through locked, allocating catalogues.
// - the end of the run, through the ending module: the claim on the ending (atomics and
//   gettid), the units' close(2), /proc/self/status for an attached tracer, and the exit
//   door's _exit; no exit-time routines, no stream flushing.
// The first fault claims the ending like every other fatal report. A second fault while the
// first is reported (on the same thread) does not start a second report: the first one's
// message line is written, as far as it had not been, and the run ends with its status. A
// fault on another thread waits for the first report to end the run.
#include "runtime/faults.hpp"

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>

#include "runtime/condition.hpp"
#include "runtime/diags.hpp"
#include "runtime/ending.hpp"
#include "runtime/env.hpp"
#include "runtime/fault_context.hpp"
#include "runtime/machine.hpp"
#include "runtime/module_table.hpp"
#include "runtime/report_compose.hpp"
#include "runtime/report_stream.hpp"
#include "runtime/stack_walk.hpp"

namespace {

// Every code of a signal.
constexpr int any_code = -1000;

struct fault_row {
    int signo;
    int code;
    unsigned message;
};

// Fault signals and the messages that report them, first match wins. A stack overflow is
// told apart from other access faults by its address (vex_fault_message); any fault signal
// without a row of its own, and SIGFPE with a code other than these, is message 172.
constexpr fault_row fault_table[] = {
    {SIGSEGV, any_code, VEX_MSG_ACCESS_VIOLATION}, {SIGBUS, any_code, VEX_MSG_MISALIGNMENT},
    {SIGTRAP, any_code, VEX_MSG_BREAKPOINT},       {SIGILL, any_code, VEX_MSG_ILLEGAL_INSTRUCTION},
    {SIGFPE, FPE_INTDIV, VEX_MSG_INT_DIVIDE},      {SIGFPE, FPE_INTOVF, VEX_MSG_INT_OVERFLOW},
};

constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGTRAP, SIGILL, SIGFPE, SIGSYS};

// The alternate stack: the report path and the traceback run on it.
constexpr std::size_t alternate_stack_size = 256 * 1024;
// How far from the stack pointer a stack overflow's faulting access lies: a push, a call or
// the probe of a new frame touches memory just below the stack pointer.
constexpr std::uintptr_t overflow_reach = 64 * 1024;
// The gap the kernel keeps below a growing stack, with room to spare.
constexpr std::uintptr_t stack_guard_gap = 2 * 1024 * 1024;

std::uintptr_t main_stack_top = 0;

bool near(std::uintptr_t address, std::uintptr_t sp) {
    return address <= sp + overflow_reach && address + overflow_reach >= sp;
}

// The stack grows down from here: every later frame of the main thread lies below the
// installer's.
[[gnu::noinline]] void note_main_stack() {
    main_stack_top = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

// The main stack with its guard region: from the top noted at installation down to the
// stack size limit and the kernel's gap below it. Read at the fault, not at start-up, where
// every call counts.
vex_stack_region main_stack() {
    const std::uintptr_t high = main_stack_top;
    rlimit limit{};
    std::uintptr_t low = 0;
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < high && high - limit.rlim_cur > stack_guard_gap)
        low = high - limit.rlim_cur - stack_guard_gap;
    return {low, high};
}

vex_message_values values_of(unsigned message, int signo) {
    return message == VEX_MSG_OTHER_EXCEPTION
               ? vex_message_values::exception_code(static_cast<long>(signo))
               : vex_message_values::none();
}

void report_fault(unsigned message, int signo) {
    if (message == VEX_MSG_OTHER_EXCEPTION)
        vex_report_exception(vex_severe(message), static_cast<long>(signo));
    else
        vex_report(vex_severe(message));
}

// The fault this thread claimed the ending for (0 while no fault has), its signal, and how
// many reports had been written when it began.
std::atomic<unsigned> reported_message{0};
std::atomic<int> reported_signal{0};
std::atomic<unsigned> reports_before{0};

// A second fault on the thread that is ending the run: the report path or the end itself
// faulted. When the ending began with a fault whose report was not written yet, that fault's
// line goes straight to standard error; the run ends with the status it began ending with.
// Neither the log nor the environment is consulted: either may be what faulted. A fault in
// here, or in the exit door, ends the process at once.
[[noreturn]] void end_after_second_fault() {
    static std::atomic<bool> entered{false};
    if (entered.exchange(true)) vex_end_at_once();
    const unsigned message = reported_message.load();
    if (message != 0 && vex_reports_displayed() == reports_before.load()) {
        const vex_code code = vex_severe(message);
        char text[vex_text_area];
        vex_compose_message(text, code, values_of(message, reported_signal.load()));
        char line[vex_text_area + 32];
        const std::size_t n = vex_compose_vexrtl(line, sizeof line, code, text);
        vex_write_text(STDERR_FILENO, line, n < sizeof line ? n : sizeof line - 1);
    }
    vex_end_with_claimed_status();
}

// The first fatal report claims the ending; false when this fault is to be let pass. A
// fault that comes second from another thread waits for that end. On the thread that is
// already ending, a fault signal sent from outside is let pass (the report under way is
// finished), and a real fault is a second fault. Claimed before anything that may fault in
// turn (the environment is read next).
bool claim_ending_for_fault(unsigned message, int signo, const siginfo_t& info) {
    switch (vex_claim_ending(static_cast<int>(vex_severe(message)))) {
    case vex_claim::won:
        reported_signal.store(signo);
        reports_before.store(vex_reports_displayed());
        reported_message.store(message);
        return true;
    case vex_claim::lost:
        vex_wait_for_end();
    case vex_claim::held:
        break;
    }
    if (info.si_code <= 0) return false;
    end_after_second_fault();
}

void vex_fault_handler(int signo, siginfo_t* info, void* raw_state) {
    // A fault while the traceback walks the stack ends the walk, not the run.
    vex_escape_guarded_fault();
    const auto* state = static_cast<const ucontext_t*>(raw_state);
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const unsigned message =
        vex_fault_message(signo, info->si_code, address, vex_machine_sp(*state), main_stack());
    if (!claim_ending_for_fault(message, signo, *info)) return;
    if (vex_env_true("VEX_IGNORE_EXCEPTIONS")) vex_end_by_signal(signo);
    vex_fault_context* context = vex_current_fault_context();
    if (context != nullptr) {
        vex_record_fault(*context, *info, *state);
        if (vex_env_true("VEX__IS_DEBUGGER_PRESENT")) context->fault_in_progress = true;
    }
    report_fault(message, signo);
    // Back only while a fault is in progress: hand the fault on to the platform (and to a
    // debugger, if one is attached).
    if (context != nullptr && context->fault_in_progress) {
        vex_clear_fault(*context);
        vex_end_by_signal(signo);
    }
    vex_end_after_severe_report(static_cast<int>(vex_severe(message)));
}

void install_alternate_stack() {
    // The inaccessible page below it.
    const std::size_t page = vex_machine_page_size();
    void* p = mmap(nullptr, alternate_stack_size + page, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (p == MAP_FAILED) return; // faults are still reported, except a stack overflow
    // The lowest page stays inaccessible: an overflow of this stack faults instead of
    // running into whatever lies below it.
    mprotect(p, page, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(p) + page;
    stack.ss_size = alternate_stack_size;
    sigaltstack(&stack, nullptr);
}

} // namespace

unsigned vex_fault_message(int signo, int code, std::uintptr_t address, std::uintptr_t sp,
                           vex_stack_region stack) {
    // Only a fault the processor raised has a faulting address (a signal sent with kill
    // carries the sender's identity in its place).
    if (signo == SIGSEGV && (code == SEGV_MAPERR || code == SEGV_ACCERR) && address >= stack.low &&
        address < stack.high && near(address, sp))
        return VEX_MSG_STACK_OVERFLOW;
    for (const fault_row& row : fault_table)
        if (row.signo == signo && (row.code == any_code || row.code == code)) return row.message;
    return VEX_MSG_OTHER_EXCEPTION;
}

void vex_install_fault_guard() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    note_main_stack();
    vex_note_modules();
    install_alternate_stack();
    struct sigaction action {};
    action.sa_sigaction = vex_fault_handler;
    // SA_NODEFER: a fault inside the handler comes back to it (as a second fault) instead
    // of killing the process, as a blocked fault signal would.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signo : fault_signals)
        sigaction(signo, &action, nullptr);
    vex_set_debug_fault_hook(vex_raise_noncontinuable);
}

// The debug fault is raised by the program itself, not by the processor: the processor
// state is taken here, and the report goes the way of every fault's. Declined like every
// fault when VEX_IGNORE_EXCEPTIONS is true: nothing is reported, and the non-continuable
// fault, handed on to the platform, ends the process abnormally.
void vex_raise_noncontinuable() {
    const vex_code code = vex_severe(VEX_MSG_NONCONTINUABLE);
    if (vex_claim_ending(static_cast<int>(code)) == vex_claim::lost) vex_wait_for_end();
    if (vex_env_true("VEX_IGNORE_EXCEPTIONS")) vex_end_abnormally();
    ucontext_t state;
    getcontext(&state);
    siginfo_t info{};
    info.si_signo = SIGABRT;
    info.si_code = SI_USER;
    vex_fault_context* context = vex_current_fault_context();
    if (context != nullptr) {
        vex_record_fault(*context, info, state);
        if (vex_env_true("VEX__IS_DEBUGGER_PRESENT")) context->fault_in_progress = true;
    }
    vex_report(code);
    // While a fault is in progress the fault is handed on to the platform, and a
    // non-continuable fault ends the process abnormally.
    if (context != nullptr && context->fault_in_progress) {
        vex_clear_fault(*context);
        vex_end_abnormally();
    }
    vex_end_after_severe_report(static_cast<int>(code));
}
