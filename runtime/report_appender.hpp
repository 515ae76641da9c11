// Appending whole lines to a zero-terminated report in a buffer of fixed size.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

// A line that does not fit is not appended at all, so nothing is ever written past the
// buffer.
struct vex_report_appender {
    char* buffer;
    std::size_t size; // bytes, terminating zero included
    std::size_t length;

    std::size_t room() const { return size - 1 - length; }

    [[gnu::format(printf, 2, 3)]] bool append(const char* format, ...) {
        std::va_list args;
        va_start(args, format);
        int n = std::vsnprintf(buffer + length, room() + 1, format, args);
        va_end(args);
        if (n < 0 || static_cast<std::size_t>(n) > room()) {
            std::memset(buffer + length, 0, room() + 1);
            return false;
        }
        length += static_cast<std::size_t>(n);
        return true;
    }
};
