// The stack walk behind the traceback: the call frames of the calling thread, innermost
// first, and the file of the module that holds a code address.
#pragma once

#include <cstdint>

struct vex_frame {
    std::uintptr_t pc;  // code address: the return address, or the interrupted instruction
    std::uintptr_t cfa; // frame address: the caller's stack pointer just before the call
};

// Fills frames with at most capacity frames of the calling thread, innermost first, the
// walker's own frame included; returns how many, 0 when the walk fails. It walks through
// a signal handler's frame into the interrupted code, so a fault handler sees the frames of
// the faulting code below its own.
using vex_stack_walker = int (*)(vex_frame* frames, int capacity);
int vex_walk_stack(vex_frame* frames, int capacity);

// The walker the traceback uses. Tests replace it to make a walk fail or fault; nullptr
// restores vex_walk_stack.
void vex_set_stack_walker(vex_stack_walker walker);
vex_stack_walker vex_current_stack_walker();

// The full path of the module (the program or a shared library) that holds pc, or nullptr
// when none does. The program itself is named by /proc/self/exe: the loader knows it only by
// the name it was started with, and a statically linked program has no loader records.
const char* vex_module_path(std::uintptr_t pc);

// The part of path after its last '/'.
const char* vex_file_name_of(const char* path);

// Runs body(arg) so that a processor fault inside it comes back here instead of ending the
// run: returns true when body finished, false when a fault cut it short. The fault signals
// are unblocked meanwhile, so that this works inside the fault handler too.
bool vex_run_guarded(void (*body)(void*), void* arg);

// Called first by the fault handler: when the faulting thread is inside vex_run_guarded,
// leaves the fault by jumping back there; otherwise returns.
void vex_escape_guarded_fault();
