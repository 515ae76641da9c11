// The run-time's test seams, in one place: what tests, fuzz targets and benchmarks may
// change in a running process, and nothing the program itself uses. (The console layer's
// own seam, and this header, are reached through console/test_control.hpp.)
#pragma once

struct vex_frame;
struct vex_walk_start;

// The door the ending module leaves the process by. A test or fuzz target replaces it with
// one that does not return normally (it throws or jumps), so that a fatal report can be
// observed without ending the process; nullptr restores the default door (_exit).
using vex_exit_fn = void (*)(int status);
void vex_set_exit_door(vex_exit_fn door);

// The next count report-buffer allocations fail (1: the 16 KiB buffer, so the report is
// written from an exact-size buffer without traceback; 2: that one as well, so only the
// message number is written).
void vex_fail_report_buffers_for_test(int count);

// Operands of the divide check of its own, to make the check fail.
void vex_set_fdiv_operands_for_test(double dividend, double divisor);

// The walker the traceback uses (a vex_stack_walker of runtime/stack_walk.hpp), replaced to
// make a walk fail or fault; nullptr restores vex_walk_stack.
void vex_set_stack_walker(int (*walker)(const vex_walk_start& start, vex_frame* frames,
                                        int capacity));
