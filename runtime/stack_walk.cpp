#include "runtime/stack_walk.hpp"

#include <dlfcn.h>
#include <limits.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <cstring>

// Bounds of the program's own image, placed by the linker.
extern "C" char __executable_start;
extern "C" char _end;

namespace {

// The compiler's unwinder, the service the C library's backtrace() is built on, called
// directly: it is linked with the program (nothing is loaded at the first walk, which may
// happen in a signal handler), it works in a statically linked program too, and besides each
// code address it gives the frame address that the verbose layout shows.
struct walk_state {
    vex_frame* frames;
    int capacity;
    int count;
};

_Unwind_Reason_Code collect_frame(_Unwind_Context* context, void* arg) {
    auto* state = static_cast<walk_state*>(arg);
    if (state->count >= state->capacity) return _URC_END_OF_STACK;
    int before_instruction = 0;
    auto pc = static_cast<std::uintptr_t>(_Unwind_GetIPInfo(context, &before_instruction));
    if (pc == 0) return _URC_END_OF_STACK;
    state->frames[state->count++] = {pc, static_cast<std::uintptr_t>(_Unwind_GetCFA(context))};
    return _URC_NO_REASON;
}

std::atomic<vex_stack_walker> walker{nullptr};

// /proc/self/exe, read at the first traceback that needs it and kept: readlink is safe in a
// signal handler. 0 not read yet, 1 being read, 2 read (empty when it failed).
std::atomic<int> exe_state{0};
char exe_path[PATH_MAX + 1];

const char* executable_path() {
    int expected = 0;
    if (exe_state.compare_exchange_strong(expected, 1)) {
        ssize_t n = ::readlink("/proc/self/exe", exe_path, sizeof exe_path - 1);
        exe_path[n > 0 ? n : 0] = '\0';
        exe_state.store(2);
    } else if (expected == 1) {
        return nullptr; // another thread is reading it right now
    }
    return exe_path[0] != '\0' ? exe_path : nullptr;
}

bool in_executable(std::uintptr_t pc) {
    return pc >= reinterpret_cast<std::uintptr_t>(&__executable_start) &&
           pc < reinterpret_cast<std::uintptr_t>(&_end);
}

// The escape of the guarded piece of code running on this thread, if any.
thread_local sigjmp_buf* guard_escape = nullptr;

} // namespace

int vex_walk_stack(vex_frame* frames, int capacity) {
    walk_state state{frames, capacity, 0};
    _Unwind_Backtrace(collect_frame, &state);
    return state.count;
}

void vex_set_stack_walker(vex_stack_walker replacement) {
    walker.store(replacement);
}

vex_stack_walker vex_current_stack_walker() {
    vex_stack_walker w = walker.load();
    return w != nullptr ? w : vex_walk_stack;
}

const char* vex_module_path(std::uintptr_t pc) {
    if (in_executable(pc)) {
        if (const char* exe = executable_path()) return exe;
    }
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(pc), &info) != 0 && info.dli_fname != nullptr &&
        info.dli_fname[0] != '\0')
        return info.dli_fname;
    return nullptr;
}

const char* vex_file_name_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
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
