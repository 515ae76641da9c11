// Placeholder pause, replaced by the full one.
#include "console/pause.hpp"

#include <unistd.h>

void vex_pause(const char*, std::int32_t) {
    static const char prompt[] = "Vexlan Pause - Enter command<CR> or <CR> to continue.\n";
    [[maybe_unused]] auto n = write(1, prompt, sizeof prompt - 1);
}
