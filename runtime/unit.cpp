// The registry of connected units.
#include "runtime/unit.hpp"

#include <atomic>

namespace {
// At most the two console units are ever connected; a fixed table keeps registration
// free of allocation and safe to read from the console-event thread. Units register on
// the dialog thread; the exit path may read the table from the event thread at any time,
// so a slot is published before the count that makes it visible (release), and a reader
// that sees the count sees the slot (acquire).
constexpr int max_units = 8;
std::atomic<vex_unit*> units[max_units];
std::atomic<int> unit_count{0};
} // namespace

void vex_register_unit(vex_unit& unit) {
    const int count = unit_count.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
        if (units[i].load(std::memory_order_relaxed) == &unit) return;
    if (count == max_units) return;
    units[count].store(&unit, std::memory_order_release);
    unit_count.store(count + 1, std::memory_order_release);
}

int vex_registered_unit_count() {
    return unit_count.load(std::memory_order_acquire);
}
vex_unit* vex_registered_unit(int index) {
    return units[index].load(std::memory_order_acquire);
}
