// The connected units, in the order they were connected (for the exit handler).
#pragma once

#include "runtime/unit.hpp"

int vex_registered_unit_count();
vex_unit* vex_registered_unit(int index);
