// The two console units of the process. They are created on first use and deliberately
// never destroyed: a console event may end the process from another thread while the
// dialog thread is still inside a statement, so no exit-time destructor may free them.
#include "console/input_unit.hpp"
#include "console/output_unit.hpp"

#include <new>

namespace {
// Static storage constructed in place on first use: no allocation at start-up, and no
// destructor registered for the end of the process.
template <class Unit>
Unit& never_destroyed() {
    alignas(Unit) static unsigned char storage[sizeof(Unit)];
    static Unit* const unit = new (storage) Unit;
    return *unit;
}
} // namespace

vex_output_unit& vex_console_output() {
    return never_destroyed<vex_output_unit>();
}

vex_input_unit& vex_console_input() {
    return never_destroyed<vex_input_unit>();
}
