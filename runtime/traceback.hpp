// Stack traceback appended to a severe report.
#pragma once

#include <cstddef>

#include "runtime/fault_context.hpp"

// Appends the traceback (plain, or verbose when VEX_ENABLE_VERBOSE_STACK_TRACE is true) to
// the zero-terminated report in buffer, whose total size is size bytes.
void vex_traceback(vex_fault_context* context, char* buffer, std::size_t size);
