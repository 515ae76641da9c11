// Every test seam of the program: the run-time's, and the console layer's own. Tests and fuzz
// targets include this header; the program never does.
#pragma once

#include "console/units.hpp"
#include "runtime/test_control.hpp"

// Puts the console input unit back to its first-read state,
// connected to fd with the given read mode and named "CONIN$". The descriptor stays the
// caller's.
vex_input_unit& vex_reconnect_console_input_for_test(int fd, bool block_reads = false,
                                                     bool seek_back = false);
