// Lifetime of the console input unit's channel and buffers.
#include "console/input_unit.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

// Equal read-ahead offsets make the next vex_get find no waiting line and fill the buffer from its
// front.
void vex_input_unit::clear_lines() {
    line_start = line_end = 0;
    ahead_start = ahead_end = 0;
    ahead_ends_line = false;
    scan = 0;
}

// Post-action 2: the channel is closed and the unit forgets its lines.
void vex_input_unit::reset() {
    close();
    clear_lines();
    content_seen = false;
}

void vex_configure_input_reads(vex_input_unit& unit) {
    struct stat st;
    // A failed fstat counts as not regular, so the unit falls back to one-byte requests, which
    // need no seeking back.
    const bool regular = fstat(unit.fd, &st) == 0 && S_ISREG(st.st_mode);
    unit.block_reads = regular;
    unit.seek_back = regular;
}

vex_input_unit& vex_reconnect_console_input_for_test(int fd, bool block_reads, bool seek_back) {
    vex_input_unit& unit = vex_console_input();
    unit.clear_lines();
    std::free(unit.buffer);
    unit.buffer = nullptr;
    // Zero capacity must go with the null buffer: vex_get then finds filled equal to capacity and
    // calls grow before its first read.
    unit.capacity = 0;
    unit.content_seen = false;
    unit.fd = fd;
    unit.owns_fd = false;
    unit.block_reads = block_reads;
    unit.seek_back = seek_back;
    unit.file_name = "CONIN$";
    unit.os_error = 0;
    unit.release();
    unit.connected = true;
    return unit;
}
