// What differs from one target processor to the next: the processor state of a fault and
// its dump, the page size, the floating-point unit's settings.
// Each target has one implementation file (machine_x86_64.cpp, machine_aarch64.cpp); the
// build takes the one for the processor it builds for.
#pragma once

#include <ucontext.h>

#include <cstddef>
#include <cstdint>

struct vex_report_appender;

// Room for the parts of a fault's processor state that the platform keeps outside
// ucontext_t (the x86-64 keeps its floating-point state apart and only points at it).
struct vex_machine_extra_state {
    alignas(64) unsigned char bytes[1024];
};

// Copies state into copy, with its out-of-line parts into extra; copy then refers to extra
// for them. Returns whether the state carries the floating-point unit's registers.
bool vex_machine_copy_state(ucontext_t& copy, vex_machine_extra_state& extra,
                            const ucontext_t& state);

// The instruction pointer, stack pointer and frame pointer of a processor state.
std::uintptr_t vex_machine_pc(const ucontext_t& state);
std::uintptr_t vex_machine_sp(const ucontext_t& state);
std::uintptr_t vex_machine_fp(const ucontext_t& state);

// The verbose traceback's hex dump of a fault's processor state: the register groups of the
// machine, each a title line, an empty line and the values; the floating-point groups only
// when has_fpstate.
void vex_machine_append_fault_state(vex_report_appender& out, const ucontext_t& state,
                                    bool has_fpstate);

// The size of a memory page.
std::size_t vex_machine_page_size();

// Every floating-point trap masked, subnormal operands and results kept (no flushing to
// zero), in every unit of the processor that computes with floating point.
void vex_machine_mask_fp_traps();
