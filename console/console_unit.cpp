#include "console/console_unit.hpp"

#include <unistd.h>

bool vex_console_unit::close() {
    if (!owns_fd || fd < 0) return true;
    const int rc = ::close(fd);
    fd = -1;
    owns_fd = false;
    return rc == 0;
}
