// Appending whole lines to a zero-terminated report in a buffer of fixed size.
#pragma once

#include <cstddef>
#include <cstring>

#include "runtime/signal_safe_format.hpp"

// A line that does not fit is not appended at all, so nothing is ever written past the
// buffer. Formats with the run-time's own formatter: the traceback runs in the fault handler.
struct vex_report_appender {
    char* buffer;
    std::size_t size; // bytes, terminating zero included
    std::size_t length;

    std::size_t room() const { return size - 1 - length; }

    template <typename... Values>
    bool append(const char* format, const Values&... values) {
        const std::size_t n = vex_format(buffer + length, room() + 1, format, values...);
        if (n > room()) {
            std::memset(buffer + length, 0, room() + 1);
            return false;
        }
        length += n;
        return true;
    }
};
