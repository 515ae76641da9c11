// The two console units: what they share (the descriptor they transfer on, whether the unit
// opened it itself and so closes it at the end of the run, how a statement takes the unit
// and fails on it), the console input unit (number -4) and the console output unit
// (number -1). The standard streams are never closed.
#pragma once

#include <cstddef>

#include "console/record_buffer.hpp"
#include "runtime/unit.hpp"

struct vex_console_unit : vex_unit {
    int fd = -1;
    bool owns_fd = false;

    bool close() override;
};

// Takes unit for a statement. A unit that another statement has is message 40. A unit
// that the exit path has, or any unit once another thread is ending the run, means the run
// is ending: the statement writes and reports nothing and waits for that end.
void vex_begin_statement(vex_console_unit& unit);
// The statement is over: the unit is given back.
void vex_end_statement(vex_console_unit& unit);

// The one way a statement fails: the severe report of message on unit after the
// post-action, then the end of the run.
[[noreturn]] void vex_statement_failure(vex_console_unit& unit, vex_post_action post_action,
                                        unsigned message);

// The console input unit: the one source of every read statement.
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

// The console output unit: the one destination of every output statement.
struct vex_output_unit : vex_console_unit {
    bool cut_after_first = false; // a VEX_PRINT file is cut off right after its first record
    vex_record_buffer record;     // the record under construction

    vex_output_unit() { number = -1; }
};

// The process-wide console output unit; created on first use, never destroyed.
vex_output_unit& vex_console_output();
