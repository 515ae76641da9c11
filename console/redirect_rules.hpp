// The rules of console redirection as data: the device names VEX_PRINT knows and the
// message each open failure of the system gives. Pure functions.
#pragma once

#include <string_view>

// The standard stream a VEX_PRINT value (already trimmed) names: 1 for "CON", "CONOUT$"
// and "USER", 2 for "ERR", in any letter case; -1 when the value is a file path.
int vex_print_device(std::string_view trimmed);

// True when the errno of an open for reading and writing calls for a second attempt for
// reading alone: permission refused, or a read-only medium.
bool vex_open_retry_read_only(int error);

// The same for the console input unit, which only reads: also when the file is a program
// being run, which the system will not open for writing but lets anyone read.
bool vex_read_open_retry_read_only(int error);

// The message of a failed connection of the console output unit, from the errno of the
// read-write open (with creation) and, when vex_open_retry_read_only asked for a second
// attempt, whether the file could be opened for reading alone.
unsigned vex_print_open_message(int error, bool read_only_opened);

// The message of a failed connection of the console input unit, from the errno of its
// last open attempt.
unsigned vex_read_open_message(int error);
