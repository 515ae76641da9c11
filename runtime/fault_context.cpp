#include "runtime/fault_context.hpp"

#include <cstring>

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

// memcpy rather than assignment: both structures are plain C data, and the copy runs in a
// signal handler.
void vex_record_fault(vex_fault_context& context, const siginfo_t& info, const ucontext_t& state) {
    std::memcpy(&context.info, &info, sizeof info);
    context.has_fpstate = vex_machine_copy_state(context.state, context.extra, state);
    context.has_fault = true;
}

void vex_clear_fault(vex_fault_context& context) {
    std::memset(&context.info, 0, sizeof context.info);
    std::memset(&context.state, 0, sizeof context.state);
    std::memset(&context.extra, 0, sizeof context.extra);
    context.has_fpstate = false;
    context.has_fault = false;
    context.fault_in_progress = false;
}
