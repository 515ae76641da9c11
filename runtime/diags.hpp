// The reporter: every fatal condition and every console-event message goes through here.
#pragma once

#include "runtime/condition.hpp"
#include "runtime/unit.hpp"

// Reports a condition with count substitution values (int or const char*, as the message's
// template expects). Returns only when the severity is not severe, or while the fault
// handler has a fault in progress; otherwise ends the process with the code as status.
int vex_report(vex_code code, int count, ...);

// Post-actions of vex_report_io.
enum vex_post_action : int {
    VEX_POST_NONE = 0,
    VEX_POST_RELEASE = 1,
    VEX_POST_RESET = 2,
    VEX_POST_CLOSE = 3,
};

// Reports a condition raised by a statement on unit: writes the stored system error line
// first (and clears it), carries out the post-action, then vex_report with the unit's
// number and file name.
int vex_report_io(int post_action, vex_code code, vex_unit& unit);

// Run-time-error style report (elementary functions); ends the process with status 3.
[[noreturn]] void vex_report_math(int number, const char* text);

// Writes "vexrtl: " and the system's description of os_error to standard error.
void vex_report_os_error(int os_error);

// The boolean rule for environment switches: set, and beginning with t/T/y/Y, or all
// decimal digits with a non-zero value.
bool vex_env_true(const char* name);
