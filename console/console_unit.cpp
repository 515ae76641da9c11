#include "console/console_unit.hpp"

#include <unistd.h>

#include "runtime/condition.hpp"
#include "runtime/ending.hpp"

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
