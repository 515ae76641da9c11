#include "runtime/exit_door.hpp"

#include <cstdlib>

namespace {
vex_exit_fn door = nullptr;
}

void vex_set_exit_door(vex_exit_fn replacement) {
    door = replacement;
}

void vex_exit_process(int status) {
    if (door != nullptr) door(status);
    // The platform keeps the low 8 bits of the status; exit() takes them itself, but the
    // explicit mask keeps a 32-bit condition code from being read as a negative int.
    std::exit(status & 0xFF);
}
