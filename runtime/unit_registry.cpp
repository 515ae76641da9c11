#include "runtime/unit.hpp"

#include "runtime/unit_registry.hpp"

namespace {
// At most the two console units are ever connected; a fixed table keeps registration
// free of allocation and safe to read from the console-event thread.
constexpr int max_units = 8;
vex_unit* units[max_units];
int unit_count = 0;
} // namespace

void vex_register_unit(vex_unit& unit) {
    for (int i = 0; i < unit_count; ++i)
        if (units[i] == &unit) return;
    if (unit_count < max_units) units[unit_count++] = &unit;
}

int vex_registered_unit_count() {
    return unit_count;
}
vex_unit* vex_registered_unit(int index) {
    return units[index];
}
