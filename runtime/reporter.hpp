// The reporter: every fatal condition and every console-event message goes through here.
// It writes reports and returns; it never ends the run (the ending module does, after it).
#pragma once

#include "runtime/condition.hpp"
#include "runtime/unit.hpp"

// Report entry points, one per shape of template (the catalogue records each entry's):
// each reports code with the values its template takes and returns the message number.
// Values that do not suit code's template are an internal consistency check failure.
int vex_report(vex_code code); // a template without values, shown verbatim
int vex_report_unit(vex_code code, int unit_number, const char* file_name);
int vex_report_event(vex_code code, const char* event_name);
int vex_report_exception(vex_code code, long exception_code);
// Message 8, severe: the check in source_file at line failed.
int vex_report_internal_check(const char* source_file, int line);

// Reports a condition raised by a statement on unit: writes the stored system error line
// first (and clears it), carries out the post-action, then vex_report with the unit's
// number and file name. Returns the number of the message reported.
int vex_report_io(vex_post_action post_action, vex_code code, vex_unit& unit);

// Run-time-error style report (elementary functions).
void vex_report_math(int number, const char* text);

// The debug fault that replaces a severe report under VEX_GENERATE_DEBUG_EXCEPTION. The
// fault guard installs it; without it no report is replaced.
using vex_debug_fault_fn = void (*)();
void vex_set_debug_fault_hook(vex_debug_fault_fn hook);

// Writes "vexrtl: " and the system's description of os_error to standard error, straight
// (not logged, not silenced by the display switch). The description carries its own CR LF,
// so the line arrives ending in CR CR LF; for a code the system has no text for, the line is
// "vexrtl: FormatMessage failed for sysmem message number N" with no line end at all.
void vex_report_os_error(int os_error);

// How many reports have been written so far (the fault handler tells by it whether a
// second fault struck before or after the first fault's report).
unsigned vex_reports_displayed();
