// Placeholder, replaced by the stack walk.
#include "runtime/traceback.hpp"

void vex_traceback(vex_fault_context*, char*, std::size_t) {}
