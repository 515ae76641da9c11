// The two console units of the process: their shared statement discipline, the input
// unit's buffers, and the storage of both. They are created on first use and deliberately
// never destroyed: a console event may end the process from another thread while the
// dialog thread is still inside a statement, so no exit-time destructor may free them.
#include "console/units.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

#include "runtime/condition.hpp"
#include "runtime/ending.hpp"

namespace {
// Static storage constructed in place on first use: no allocation at start-up, and no
// destructor registered for the end of the process.
template <class Unit>
Unit& never_destroyed() {
    alignas(Unit) static unsigned char storage[sizeof(Unit)];
    static Unit* const unit = new (storage) Unit;
    return *unit;
}
} // namespace

vex_output_unit& vex_console_output() {
    return never_destroyed<vex_output_unit>();
}

vex_input_unit& vex_console_input() {
    return never_destroyed<vex_input_unit>();
}

bool vex_console_unit::close() {
    if (!owns_fd || fd < 0) return true;
    const int rc = ::close(fd);
    fd = -1;
    owns_fd = false;
    return rc == 0;
}

void vex_begin_statement(vex_console_unit& unit) {
    switch (unit.claim(vex_unit_holder::statement)) {
    case vex_unit_holder::none:
        break;
    case vex_unit_holder::statement:
        vex_fatal_unit(vex_severe(VEX_MSG_RECURSIVE_IO), unit.number, "unknown");
    case vex_unit_holder::exit_path:
        vex_wait_for_end();
    }
    // The exit path claims the ending before it takes any unit: a statement that got its
    // unit while the event thread is ending the run would only add output after the report.
    if (vex_ending_claimed_elsewhere()) vex_wait_for_end();
}

void vex_end_statement(vex_console_unit& unit) {
    unit.unclaim(vex_unit_holder::statement);
}

void vex_statement_failure(vex_console_unit& unit, vex_post_action post_action, unsigned message) {
    vex_fatal_io(post_action, vex_severe(message), unit);
}

// The input unit's channel and buffers.
void vex_input_unit::clear_lines() {
    line_start = line_end = 0;
    ahead_start = ahead_end = 0;
    ahead_ends_line = false;
    scan = 0;
}

// After a failed connection to a VEX_READ file (vex_post_action::reset): the channel is
// closed and the unit forgets its lines, so that nothing of the failed file is read.
void vex_input_unit::reset() {
    close();
    clear_lines();
    content_seen = false;
}

void vex_configure_input_reads(vex_input_unit& unit) {
    struct stat st;
    const bool regular = fstat(unit.fd, &st) == 0 && S_ISREG(st.st_mode);
    unit.block_reads = regular;
    unit.seek_back = regular;
}
