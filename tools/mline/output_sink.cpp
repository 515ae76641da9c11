/*
 * Keeps calling write until the buffer is out, through partial and interrupted writes.
 */
#include "tools/mline/output_sink.hpp"

#include <cerrno>
#include <unistd.h>

namespace mline {

bool output_sink::flush() {
    std::size_t done = 0;
    while (errno_ == 0 && done < buf_.size()) {
        const ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            errno_ = errno;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    // Emptied after a failure too, so later records cannot pile up.
    buf_.clear();
    return errno_ == 0;
}

} // namespace mline
