// The stack walk behind the traceback: the call frames of a thread, innermost first.
#pragma once

#include <cstdint>

struct vex_frame {
    std::uintptr_t pc;  // code address: the return address, or the interrupted instruction
    std::uintptr_t cfa; // frame address: the caller's stack pointer just before the call;
                        // 0 when the frame has no frame record to tell it
};

// Where a walk starts: the innermost frame's code address, its frame pointer, and the stack
// pointer there (the walk reads nothing below it).
struct vex_walk_start {
    std::uintptr_t pc;
    std::uintptr_t fp;
    std::uintptr_t sp;
};

// Fills frames with at most capacity frames, innermost first, from start outwards along the
// chain of frame records (every frame of the program keeps one: it is built with frame
// pointers); returns how many. The start's own frame always comes first; a caller is taken
// only while the record lies on the thread's stack above the previous one and the return
// address in it lies in code, and the walk ends at the first record that does not. It reads
// memory and nothing else: no lock, no allocation, no call of the loader or the unwinder,
// so the fault handler can walk whatever the faulting code was doing.
using vex_stack_walker = int (*)(const vex_walk_start& start, vex_frame* frames, int capacity);
int vex_walk_stack(const vex_walk_start& start, vex_frame* frames, int capacity);

// The walker the traceback uses: vex_walk_stack, unless a test has replaced it
// (vex_set_stack_walker in runtime/test_control.hpp).
vex_stack_walker vex_current_stack_walker();

// Runs body(arg) so that a processor fault inside it comes back here instead of ending the
// run: returns true when body finished, false when a fault cut it short. The fault signals
// are unblocked meanwhile, so that this works inside the fault handler too.
bool vex_run_guarded(void (*body)(void*), void* arg);

// Called first by the fault handler: when the faulting thread is inside vex_run_guarded,
// leaves the fault by jumping back there; otherwise returns.
void vex_escape_guarded_fault();
