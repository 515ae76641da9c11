// The console input unit (number -4): the one source of every read statement.
#pragma once

#include <cstddef>

#include "runtime/unit.hpp"

struct vex_input_unit : vex_unit {
    int fd = 0;               // source descriptor once connected
    bool owns_fd = false;     // a file opened for VEX_READ, closed at the end of the run
    bool block_reads = false; // read in large blocks (a file) instead of one byte per request
    bool seek_back = false;   // after each line, move the file offset back to just past its
                              // line feed (standard input that is a regular file)

    char* buffer = nullptr; // line buffer; its capacity doubles when a line does not fit
    std::size_t capacity = 0;
    std::size_t line_start = 0, line_end = 0;   // current line, terminator excluded
    std::size_t ahead_start = 0, ahead_end = 0; // read-ahead: bytes past the current line
    std::size_t scan = 0;                       // next character of the current line to examine
    bool content_seen = false;

    vex_input_unit() { number = -4; }
    void reset() override;
    bool close() override;
};

// The process-wide console input unit; created on first use, never destroyed.
vex_input_unit& vex_console_input();
