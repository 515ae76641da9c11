/*
 * Gathers small appends in a fixed buffer and passes them on to write(2) or a string, remembering
 * the first error.
 */
#include "tools/mline/files/output_sink.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace mline {

bool output_sink::write_all(const char* data, std::size_t size) {
    if (memory_) {
        memory_->append(data, size);
        return true;
    }
    std::size_t done = 0;
    // write may take only part of the data, hence the loop; an error kept from an earlier call
    // skips it.
    while (errno_ == 0 && done < size) {
        const ssize_t n = ::write(fd_, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            errno_ = errno;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    return errno_ == 0;
}

void output_sink::append(std::string_view text) {
    if (capacity - used_ < text.size()) flush();
    // The flush above has emptied the buffer, so writing directly keeps the order.
    if (text.size() > capacity) {
        write_all(text.data(), text.size());
        return;
    }
    std::memcpy(buf_.data() + used_, text.data(), text.size());
    used_ += text.size();
}

bool output_sink::flush() {
    write_all(buf_.data(), used_);
    used_ = 0;
    return errno_ == 0;
}

} // namespace mline
