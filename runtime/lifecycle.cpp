// Placeholder start-up and exit, replaced by the full ones.
#include "runtime/lifecycle.hpp"

#include "runtime/exit_door.hpp"

void vex_init(int, char**) {}
void vex_check_fdiv() {}
void vex_exit_handler() {}
void vex_terminate(int status) {
    vex_exit_handler();
    vex_exit_process(status);
}
