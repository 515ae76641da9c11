// Placeholder, replaced by the signal thread.
#include "runtime/events.hpp"

void vex_start_console_events() {}
void vex_console_event(int) {}
