// The console output unit (number -1): the one destination of every output statement.
#pragma once

#include "console/record_buffer.hpp"
#include "runtime/unit.hpp"

struct vex_output_unit : vex_unit {
    int fd = -1;                  // destination descriptor once connected
    bool owns_fd = false;         // a file opened for VEX_PRINT, closed at the end of the run
    bool cut_after_first = false; // a VEX_PRINT file is cut off right after its first record
    vex_record_buffer record;     // the record under construction

    vex_output_unit() { number = -1; }
    bool close() override;
};

// The process-wide console output unit; created on first use, never destroyed.
vex_output_unit& vex_console_output();
