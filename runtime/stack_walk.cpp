#include "runtime/stack_walk.hpp"
#include "runtime/test_control.hpp"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "runtime/module_table.hpp"

// The stack pointer at the program's entry, noted by the C library: every frame of the main
// thread lies below it.
extern "C" void* __libc_stack_end;

namespace {

constexpr std::uintptr_t word = sizeof(std::uintptr_t);
// How far above its start a walk on a thread other than the main one may read: more than a
// thread's stack holds. The chain of such a thread ends with a zero frame pointer at its
// start routine; this only bounds a chain that went astray.
constexpr std::uintptr_t thread_stack_reach = 16u << 20;

std::atomic<vex_stack_walker> walker{nullptr};

// The upper end of the stack that holds sp.
std::uintptr_t stack_top(std::uintptr_t sp) {
    const auto main_top = reinterpret_cast<std::uintptr_t>(__libc_stack_end);
    if (syscall(SYS_gettid) == getpid() && sp < main_top) return main_top;
    return sp + thread_stack_reach < sp ? UINTPTR_MAX : sp + thread_stack_reach;
}

// A frame record: the caller's frame pointer at fp, the return address just above it (the
// layout of both targets).
bool is_record(std::uintptr_t fp, std::uintptr_t low, std::uintptr_t high) {
    return fp != 0 && fp % word == 0 && fp >= low && fp <= high - 2 * word;
}

std::uintptr_t load(std::uintptr_t address) {
    return *reinterpret_cast<const std::uintptr_t*>(address);
}

// The escape of the guarded piece of code running on this thread, if any.
thread_local sigjmp_buf* guard_escape = nullptr;

} // namespace

int vex_walk_stack(const vex_walk_start& start, vex_frame* frames, int capacity) {
    std::uintptr_t low = start.sp;
    const std::uintptr_t high = stack_top(low);
    std::uintptr_t pc = start.pc;
    std::uintptr_t fp = start.fp;
    int count = 0;
    // The first frame is the start's, whatever its code address (a jump to address 0 is
    // shown as such); the callers' come from their records.
    while (count < capacity) {
        const bool record = is_record(fp, low, high);
        frames[count++] = {pc, record ? fp + 2 * word : 0};
        if (!record || !vex_is_code_address(pc)) break;
        pc = load(fp + word);
        if (!vex_is_code_address(pc)) break;
        low = fp + 2 * word; // the caller's record lies above this one
        fp = load(fp);
    }
    return count;
}

void vex_set_stack_walker(vex_stack_walker replacement) {
    walker.store(replacement);
}

vex_stack_walker vex_current_stack_walker() {
    vex_stack_walker w = walker.load();
    return w != nullptr ? w : vex_walk_stack;
}

bool vex_run_guarded(void (*body)(void*), void* arg) {
    sigset_t faults, saved;
    sigemptyset(&faults);
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS})
        sigaddset(&faults, sig);
    sigjmp_buf escape;
    // The jump back restores the signal mask saved here.
    if (sigsetjmp(escape, 1) != 0) {
        guard_escape = nullptr;
        return false;
    }
    guard_escape = &escape;
    pthread_sigmask(SIG_UNBLOCK, &faults, &saved);
    body(arg);
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    guard_escape = nullptr;
    return true;
}

void vex_escape_guarded_fault() {
    if (sigjmp_buf* escape = guard_escape) siglongjmp(*escape, 1);
}
