// Descriptors the program opens for itself (the signal descriptor of the console events,
// the files of the redirected console units).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

// A program started with standard input, output or error closed would get one of those
// numbers for a descriptor of its own, and would then read or write it in their place. A
// descriptor that lands there is moved above them (close-on-exec) and the original closed;
// a negative fd is returned as it is. errno is kept from a failed move, else unchanged.
inline int vex_above_standard_streams(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}
