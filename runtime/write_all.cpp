/*
 * Loops on write until no bytes remain or an error other than EINTR ends it.
 */
#include "runtime/write_all.hpp"

#include <errno.h>
#include <unistd.h>

bool vex_write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            // Earlier bytes may already be written; errno keeps the cause.
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}
