// The fault context: created at start-up, filled by the fault handler, read by the
// reporter and the traceback. One instance per process, owned by fault_context.cpp.
#pragma once

#include <signal.h>
#include <ucontext.h>

#include "runtime/machine.hpp"

struct vex_fault_context {
    bool has_fault = false;         // a processor fault is being reported
    bool fault_in_progress = false; // the fault handler gets control back after the report
    siginfo_t info{};               // the fault's description
    ucontext_t state{};             // the processor state at the fault
    // The parts of the state that the platform keeps outside ucontext_t, which state refers
    // to; has_fpstate tells whether the state carries the floating-point registers.
    bool has_fpstate = false;
    vex_machine_extra_state extra{};
};

// nullptr until vex_init has created it, and again after the end-of-run discards it.
vex_fault_context* vex_current_fault_context();
void vex_create_fault_context();
void vex_discard_fault_context();

// Copies a fault's description and processor state into context (has_fault set).
void vex_record_fault(vex_fault_context& context, const siginfo_t& info, const ucontext_t& state);
// Clears both copies and both flags.
void vex_clear_fault(vex_fault_context& context);
