// The program: the run-time's start-up around one pass of the main dialog. Command-line
// arguments are handed to the run-time, which reads none of them.
#include "calculator/dialog.hpp"
#include "runtime/faults.hpp"
#include "runtime/startup.hpp"

int main(int argc, char** argv) {
    // The fault guard covers the initialisation as well as the dialog.
    vex_install_fault_guard();
    vex_init(argc, argv);
    run_main_dialog();
    vex_end_run();
}
