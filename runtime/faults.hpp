// Processor faults: SIGSEGV, SIGBUS, SIGTRAP, SIGILL, SIGFPE (and SIGSYS), reported by the
// run-time.
#pragma once

#include <cstdint>

// Installs the fault handler on an alternate signal stack: the fault guard around the
// run-time initialisation and the main dialog. It also installs the debug fault that
// replaces a severe report under VEX_GENERATE_DEBUG_EXCEPTION.
void vex_install_fault_guard();

// Raises a non-continuable fault (the debug fault of VEX_GENERATE_DEBUG_EXCEPTION); the
// fault handler reports it as message 169, which ends the run.
[[noreturn]] void vex_raise_noncontinuable();

// The main thread's stack with the guard region below it, [low, high): a fault there, near
// the stack pointer, is a stack overflow.
struct vex_stack_region {
    std::uintptr_t low;
    std::uintptr_t high;
};

// The message that reports a fault signal: signo and code as the platform describes the
// fault, address the faulting address, sp the stack pointer at the fault.
unsigned vex_fault_message(int signo, int code, std::uintptr_t address, std::uintptr_t sp,
                           vex_stack_region main_stack);
