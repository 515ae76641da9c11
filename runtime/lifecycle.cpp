// Start and end of a run: the run-time initialisation, the divide check, closing the units.
#include "runtime/lifecycle.hpp"

#include <atomic>
#include <cmath>

#include "runtime/diags.hpp"
#include "runtime/events.hpp"
#include "runtime/exit_door.hpp"
#include "runtime/fault_context.hpp"
#include "runtime/fpenv.hpp"
#include "runtime/unit_registry.hpp"

namespace {

// Both run once per process. The exit handler can be entered from the dialog thread and
// the console-event thread at once, and again from the report of a failed close; the
// exchange lets exactly the first entry do the work.
std::atomic<bool> initialised{false};
std::atomic<bool> exit_handled{false};

} // namespace

void vex_init(int, char**) {
    if (initialised.exchange(true)) return;
    vex_create_fault_context();
    vex_start_console_events();
    // Linux shows no error dialog boxes to suppress; the switch is read and has no effect.
    (void)vex_env_true("VEX_NOERROR_DIALOGS");
    vex_clear_fp_flags();
    vex_set_fp_environment();
    // The program takes no arguments: the command line has no effect on a run.
}

void vex_check_fdiv() {
    double residue = vex_fdiv_check_residue();
    if (residue == 0.0 || std::isnan(residue)) return;
    if (vex_env_true("VEX_RUN_FLAWED_PENTIUM")) return;
    vex_report(vex_severe(VEX_MSG_FDIV_FLAW));
}

void vex_exit_handler() {
    if (exit_handled.exchange(true)) return;
    int count = vex_registered_unit_count();
    for (int i = 0; i < count; ++i) {
        vex_unit* unit = vex_registered_unit(i);
        // A unit in the middle of a statement (a read waiting on the other thread) is left
        // alone; the end of the process closes its channel.
        if (unit == nullptr || unit->busy) continue;
        // The report ends the run; its own pass through here finds everything handled.
        if (!unit->close()) vex_report_io(VEX_POST_NONE, vex_severe(VEX_MSG_CLOSE_ERROR), *unit);
    }
    vex_discard_fault_context();
}

void vex_terminate(int status) {
    vex_exit_handler();
    vex_exit_process(status);
}
