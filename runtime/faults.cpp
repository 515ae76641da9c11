// Placeholder, replaced by the fault handler.
#include "runtime/faults.hpp"

void vex_install_fault_guard() {}
