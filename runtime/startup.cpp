// Start and end of a run: the run-time initialisation, the divide check, the normal end.
#include "runtime/startup.hpp"

#include <atomic>
#include <cmath>

#include "runtime/condition.hpp"
#include "runtime/ending.hpp"
#include "runtime/env.hpp"
#include "runtime/events.hpp"
#include "runtime/fault_context.hpp"
#include "runtime/fpenv.hpp"
#include "runtime/inherited_signals.hpp"

namespace {
std::atomic<bool> initialised{false};
} // namespace

void vex_init(int, char**) {
    if (initialised.exchange(true)) return;
    vex_create_fault_context();
    vex_ignore_write_signals();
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
    vex_fatal(vex_severe(VEX_MSG_FDIV_FLAW));
}

void vex_end_run() {
    // Returns only when no console event came first.
    vex_settle_console_events();
    vex_end_normally();
}
