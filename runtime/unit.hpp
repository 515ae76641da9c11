// What the reporter and the exit handler need of an I/O unit. The console layer derives
// its two units from this; the run-time never sees more of them than this interface.
#pragma once

#include <string>

struct vex_unit {
    int number = 0;
    std::string file_name; // empty: the unit has no name (reports show "Unknown")
    int os_error = 0;      // system error of the last failed transfer; 0 when none is stored
    bool busy = false;     // set while a statement runs on the unit
    bool connected = false;

    virtual ~vex_unit() = default;
    virtual void release() { busy = false; } // post-action 1: the statement is over
    virtual void reset() {}                  // post-action 2: close the channel, clear the state
    virtual bool close() { return true; }    // post-action 3 and end of run; false on failure
};

// Units register themselves when they are connected, so that the exit handler can close
// every connected unit once at the end of the run.
void vex_register_unit(vex_unit& unit);
