#include "runtime/fault_context.hpp"

namespace {
// Static storage: creating the context cannot fail and needs no allocation, which matters
// because the fault handler runs on an alternate stack in a signal handler.
vex_fault_context storage;
vex_fault_context* current = nullptr;
} // namespace

vex_fault_context* vex_current_fault_context() {
    return current;
}
void vex_create_fault_context() {
    current = &storage;
}
void vex_discard_fault_context() {
    current = nullptr;
}
