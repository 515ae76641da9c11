// The console input unit (number -4): the one source of every read statement.
#pragma once

#include <cstddef>

#include "console/console_unit.hpp"

// Closing the unit closes only a file opened for VEX_READ. The line buffer is never freed:
// the console-event thread may close the unit while the dialog thread still stands in a read.
struct vex_input_unit : vex_console_unit {
    bool block_reads = false; // read in large blocks (a file) instead of one byte per request
    bool seek_back = false;   // after each line, move the file offset back to just past its
                              // line feed (standard input that is a regular file)

    char* buffer = nullptr; // line buffer; its capacity doubles when a line does not fit
    std::size_t capacity = 0;
    std::size_t line_start = 0, line_end = 0;   // current line, terminator excluded
    std::size_t ahead_start = 0, ahead_end = 0; // read-ahead: bytes past the current line
    bool ahead_ends_line = false; // the read-ahead's last bytes end a line: a short block read
                                  // whose last byte was not a line feed
    std::size_t scan = 0;         // next character of the current line to examine
    bool content_seen = false;

    vex_input_unit() {
        number = -4;
        fd = 0;
    }
    void reset() override;

    // Drops the current line and the read-ahead (the buffer is kept for reuse).
    void clear_lines();
};

// The process-wide console input unit; created on first use, never destroyed.
vex_input_unit& vex_console_input();

// Chooses how the unit's source is read; for standard input only (a file named by VEX_READ
// sets block_reads itself and keeps its read-ahead). A regular file is read in large blocks
// and the file offset is moved back after each line, so that whoever reads the descriptor
// next (the end-of-run pause, a command it runs) finds exactly what one-byte requests would
// have left. Pipes, terminals and devices keep one-byte requests.
void vex_configure_input_reads(vex_input_unit& unit);

// Tests and fuzz targets only: puts the console input unit back to its first-read state,
// connected to fd with the given read mode and named "CONIN$". The descriptor stays the
// caller's.
vex_input_unit& vex_reconnect_console_input_for_test(int fd, bool block_reads = false,
                                                     bool seek_back = false);
