// Start and end of a run.
#pragma once

// Run-time initialisation: fault context, console events, floating-point environment.
// A second call does nothing.
void vex_init(int argc, char** argv);

// Checks the processor's divider; reports message 201 on a faulty one.
void vex_check_fdiv();

// The normal end after the main dialog: a console event already taken or still pending
// ends the run as that event; otherwise the units are closed and the run ends with status 0.
[[noreturn]] void vex_end_run();
