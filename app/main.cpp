#include "calculator/dialog.hpp"
#include "runtime/faults.hpp"
#include "runtime/lifecycle.hpp"

int main(int argc, char** argv) {
    vex_install_fault_guard();
    vex_init(argc, argv);
    run_main_dialog();
    vex_exit_handler();
    return 0;
}
