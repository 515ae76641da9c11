// Start and end of a run.
#pragma once

// Run-time initialisation: fault context, console events, floating-point environment.
// A second call does nothing.
void vex_init(int argc, char** argv);

// Checks the processor's divider; reports message 201 on a faulty one.
void vex_check_fdiv();

// Closes every connected unit that is not busy, once per process.
void vex_exit_handler();

// vex_exit_handler, then the end of the process with status.
[[noreturn]] void vex_terminate(int status);
