// The console output unit (number -1): the one destination of every output statement.
#pragma once

#include "console/console_unit.hpp"
#include "console/record_buffer.hpp"

struct vex_output_unit : vex_console_unit {
    bool cut_after_first = false; // a VEX_PRINT file is cut off right after its first record
    vex_record_buffer record;     // the record under construction

    vex_output_unit() { number = -1; }
};

// The process-wide console output unit; created on first use, never destroyed.
vex_output_unit& vex_console_output();
