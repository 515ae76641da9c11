// The door the ending module leaves the process by. Tests and fuzz targets replace it with
// one that does not return normally (it throws or jumps), so that a fatal report can be
// observed without ending the process.
#pragma once

// Ends the process with the low 8 bits of status (what the platform keeps of an exit status).
// Only the ending module calls it.
[[noreturn]] void vex_exit_process(int status);

// The normal end: status 0, through exit, so that the exit-time routines run.
[[noreturn]] void vex_exit_process_normally();
