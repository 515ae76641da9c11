// The fault handler: processor faults reported through the one report path, on a stack of
// their own so that a stack overflow can be reported too.
#include "runtime/faults.hpp"

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdlib>

#include "runtime/condition.hpp"
#include "runtime/diags.hpp"
#include "runtime/fault_context.hpp"
#include "runtime/machine.hpp"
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

void pass_on(int signo) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signo, &action, nullptr);
    // Blocked while the handler runs, the signal arrives with its default action as soon as
    // the handler returns: a fault that the instruction would raise again, a trap that it
    // would not, and a signal sent by another process all end the same way.
    raise(signo);
}

void report_fault(unsigned message, int signo) {
    if (message == VEX_MSG_OTHER_EXCEPTION)
        vex_report(vex_severe(message), 2, static_cast<long>(signo), static_cast<long>(signo));
    else
        vex_report(vex_severe(message), 0);
}

void vex_fault_handler(int signo, siginfo_t* info, void* raw_state) {
    // A fault while the traceback walks the stack ends the walk, not the run.
    vex_escape_guarded_fault();
    if (vex_env_true("VEX_IGNORE_EXCEPTIONS")) {
        pass_on(signo);
        return;
    }
    const auto* state = static_cast<const ucontext_t*>(raw_state);
    vex_fault_context* context = vex_current_fault_context();
    if (context != nullptr) {
        vex_record_fault(*context, *info, *state);
        if (vex_env_true("VEX__IS_DEBUGGER_PRESENT")) context->fault_in_progress = true;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const std::uintptr_t sp = vex_machine_sp(*state);
    report_fault(vex_fault_message(signo, info->si_code, address, sp, main_stack()), signo);
    // Back only while a fault is in progress: hand the fault on to the platform (and to a
    // debugger, if one is attached).
    if (context != nullptr) vex_clear_fault(*context);
    pass_on(signo);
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
    install_alternate_stack();
    struct sigaction action {};
    action.sa_sigaction = vex_fault_handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signo : fault_signals)
        sigaction(signo, &action, nullptr);
}

// The debug fault is raised by the program itself, not by the processor: the processor
// state is taken here, and the report goes the way of every fault's.
void vex_raise_noncontinuable() {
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
    vex_report(vex_severe(VEX_MSG_NONCONTINUABLE), 0);
    // Back only while a fault is in progress: a non-continuable fault handed on to the
    // platform ends the process abnormally.
    if (context != nullptr) vex_clear_fault(*context);
    std::abort();
}
