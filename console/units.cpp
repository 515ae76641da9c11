// The two console units of the process. They are created on first use and deliberately
// never destroyed: a console event may end the process from another thread while the
// dialog thread is still inside a statement, so no exit-time destructor may free them.
#include "console/input_unit.hpp"
#include "console/output_unit.hpp"

vex_output_unit& vex_console_output() {
    static vex_output_unit* const unit = new vex_output_unit;
    return *unit;
}

vex_input_unit& vex_console_input() {
    static vex_input_unit* const unit = new vex_input_unit;
    return *unit;
}
