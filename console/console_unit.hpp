// What the two console units share: the descriptor they transfer on, and whether the unit
// opened it itself (a file named by VEX_PRINT or VEX_READ) and so closes it at the end of
// the run. The standard streams are never closed.
#pragma once

#include "runtime/unit.hpp"

struct vex_console_unit : vex_unit {
    int fd = -1;
    bool owns_fd = false;

    bool close() override;
};
