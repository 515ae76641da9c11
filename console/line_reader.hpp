// The line reader of the console input unit: takes the next line of the unit's source into
// its line buffer. Every failure is a fatal report on the unit; nothing is returned.
#pragma once

#include "console/units.hpp"

// Makes the next line the unit's current line and puts the scan position at its start.
// The line excludes its line feed and one carriage return just before it. Failures:
// the end of the input (24, or 39 with EPIPE from a pipe whose writer has gone), a failed
// read request (39 with the system error stored), a line buffer that cannot grow (22), a
// line that is the single byte 0x1A (24).
void vex_get(vex_input_unit& unit);

// Whether the end of the input on fd means that its writer has gone away: true for a pipe,
// FIFO or socket. Linux reports a closed pipe as an ordinary end of file; the reader turns
// it into the broken-pipe read failure that users of piped input have always seen.
bool vex_end_of_input_is_broken_pipe(int fd);

// Reports message on the unit through the I/O reporter, releasing the unit first. Does not
// return (a severe report ends the process, or a test's exit door throws).
[[noreturn]] void vex_input_failure(vex_input_unit& unit, unsigned message);
