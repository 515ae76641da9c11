#include "console/input_unit.hpp"

void vex_input_unit::reset() {}
bool vex_input_unit::close() {
    return true;
}
