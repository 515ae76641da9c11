#include "runtime/exit_door.hpp"
#include "runtime/test_control.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {
// Replaced by tests on the dialog thread; read by whichever thread ends the run.
std::atomic<vex_exit_fn> door{nullptr};
} // namespace

void vex_set_exit_door(vex_exit_fn replacement) {
    door.store(replacement);
}

void vex_exit_process(int status) {
    if (vex_exit_fn replacement = door.load()) replacement(status);
    // The process ends at once, without running exit-time routines: a fatal report can
    // come from the console-event thread while the dialog thread still stands in a read,
    // or from the fault handler on its signal stack, where destructors and stdio flushing
    // must not run. Nothing is lost by it: every record and report is already written by
    // then, since nothing in the program buffers output. The platform keeps the low 8 bits
    // of the status (59 for a condition code 0xC000003B).
    _exit(status & 0xFF);
}

void vex_exit_process_normally() {
    if (vex_exit_fn replacement = door.load()) replacement(0);
    // The normal end runs the exit-time routines: nothing is left that another thread uses
    // (an event the console-event thread takes now finds the ending claimed, and that
    // thread only waits for the end).
    std::exit(0);
}
