// Every way a run ends. Whatever ends the process goes through one of these entry points,
// and each of them first claims the ending: the first claim wins, and whoever claims
// second (another thread with another report, a console event, the normal end) writes
// nothing and waits for the first to finish the process. The thread that holds the claim
// may claim again (a unit that cannot be closed while the run is ending is reported, and
// its status is then the run's).
#pragma once

#include "runtime/condition.hpp"
#include "runtime/unit.hpp"

// The outcome of a claim on the ending.
enum class vex_claim {
    won,  // nobody had it: this thread ends the run
    held, // this thread had it already
    lost, // another thread has it
};

// Claims the ending for the calling thread with status as the run's status so far. Safe in a
// signal handler.
vex_claim vex_claim_ending(int status);

// For an entry that lost its claim (or finds its unit taken by the exit path): waits until
// the thread that holds the ending has ended the process. Called on the thread that holds
// it (only after a test's exit door came back), it leaves by the door with the run's status.
[[noreturn]] void vex_wait_for_end();

// True when another thread has claimed the ending.
bool vex_ending_claimed_elsewhere();

// Closes every connected unit that no statement has, once per process; a unit that cannot
// be closed is message 28, which ends the run with its status.
void vex_exit_handler();

// vex_exit_handler, then the end of the process with status.
[[noreturn]] void vex_terminate(int status);

// The normal end of a run: status 0.
[[noreturn]] void vex_end_normally();

// The end after a severe report, for a caller that holds the claim: the units closed, the
// fault context discarded, the debugger breakpoint when a debugger is said to be present
// and is attached, then the abnormal end when a dump flag asks for it (status 3) or the end
// with status.
[[noreturn]] void vex_end_after_severe_report(int status);

// Report, then end: the claim, the report (the reporter itself always returns), the end.
// A severe report, then the end with its code as status: one entry point per shape of
// template, as the reporter has.
[[noreturn]] void vex_fatal(vex_code code);
[[noreturn]] void vex_fatal_unit(vex_code code, int unit_number, const char* file_name);
[[noreturn]] void vex_fatal_internal_check(const char* source_file, int line);
// A severe report on a statement's unit (with its post-action), then the end with the
// code of the report written as status.
[[noreturn]] void vex_fatal_io(vex_post_action post_action, vex_code code, vex_unit& unit);
// A report in the run-time-error style, then the end with status 3.
[[noreturn]] void vex_fatal_math(int number, const char* text);

// The end of a control-C: the units are closed by the caller; the interrupt signal is raised
// again with its default action, so the parent sees a run ended by the interrupt.
[[noreturn]] void vex_end_by_interrupt();

// Hands a fault signal on to the platform: its default action restored and the signal
// raised again on this thread, which ends the process by it (and stops in a debugger when
// one is attached).
[[noreturn]] void vex_end_by_signal(int signo);

// The abnormal end of a non-continuable fault handed on to the platform.
[[noreturn]] void vex_end_abnormally();

// Leaves at once with the status of the claim this thread holds, writing nothing: for a
// fault raised while the run is already ending on this thread.
[[noreturn]] void vex_end_with_claimed_status();

// The same, past the exit door: for a fault inside the end itself, where the door may be
// what faulted.
[[noreturn]] void vex_end_at_once();
