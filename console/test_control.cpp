// The console layer's test seam.
#include "console/test_control.hpp"

#include <cstdlib>

vex_input_unit& vex_reconnect_console_input_for_test(int fd, bool block_reads, bool seek_back) {
    vex_input_unit& unit = vex_console_input();
    unit.clear_lines();
    std::free(unit.buffer);
    unit.buffer = nullptr;
    unit.capacity = 0;
    unit.content_seen = false;
    unit.fd = fd;
    // With ownership off, close() returns true without touching the descriptor, so a later reset()
    // drops the unit's lines but leaves the caller's fd open.
    unit.owns_fd = false;
    unit.block_reads = block_reads;
    unit.seek_back = seek_back;
    unit.file_name = "CONIN$";
    unit.os_error = 0;
    unit.release();
    unit.connected = true;
    return unit;
}
