// What the two console units share: the descriptor they transfer on, whether the unit
// opened it itself (a file named by VEX_PRINT or VEX_READ) and so closes it at the end of
// the run, and how a statement takes the unit and fails on it. The standard streams are
// never closed.
#pragma once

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
