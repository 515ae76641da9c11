// Reading lines for the console input unit.
//
// Standard input that is a pipe or a terminal is read one byte per request, so no byte
// after the line feed of the current line is ever taken from it: the end-of-run pause and
// any command it runs find the rest. A regular file on standard input is read in large
// blocks for speed, and the file offset is moved back to just past the line's line feed,
// which leaves the same position one-byte requests would have. A file named by VEX_READ is
// read in blocks and keeps what follows the line as read-ahead for the next statement.
#include "console/line_reader.hpp"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "runtime/condition.hpp"
#include "runtime/events.hpp"

namespace {

// No behaviour depends on these; block reads start larger to need fewer requests.
constexpr std::size_t byte_reads_capacity = 4096;
constexpr std::size_t block_reads_capacity = 64 * 1024;

constexpr char end_of_input_byte = 0x1A;

void grow(vex_input_unit& unit) {
    std::size_t wanted = unit.capacity == 0
                             ? (unit.block_reads ? block_reads_capacity : byte_reads_capacity)
                             : unit.capacity * 2;
    if (wanted < unit.capacity) vex_input_failure(unit, VEX_MSG_RECORD_TOO_LONG);
    void* bigger = std::realloc(unit.buffer, wanted);
    if (bigger == nullptr) vex_input_failure(unit, VEX_MSG_RECORD_TOO_LONG);
    unit.buffer = static_cast<char*>(bigger);
    unit.capacity = wanted;
}

// The bytes [start, end) end at a line feed (or where one is taken to follow them).
void take_line(vex_input_unit& unit, std::size_t start, std::size_t end) {
    if (end > start && unit.buffer[end - 1] == '\r') --end;
    if (end - start == 1 && unit.buffer[start] == end_of_input_byte)
        vex_input_failure(unit, VEX_MSG_END_OF_FILE);
    unit.line_start = start;
    unit.line_end = end;
    unit.scan = start;
}

// The read-ahead now begins at from; an empty one is reset so the next read starts at the
// front of the buffer.
void keep_ahead(vex_input_unit& unit, std::size_t from) {
    unit.ahead_start = from;
    if (unit.ahead_start >= unit.ahead_end) {
        unit.ahead_start = unit.ahead_end = 0;
        unit.ahead_ends_line = false;
    }
}

const char* find_line_feed(const char* from, std::size_t count) {
    return static_cast<const char*>(std::memchr(from, '\n', count));
}

// The first place vex_get looks for a line: a whole line already waiting in the read-ahead
// (left there by an earlier block read of a VEX_READ file). False when there is none, and
// the unit's descriptor must be read.
bool line_from_read_ahead(vex_input_unit& unit) {
    if (unit.ahead_end == unit.ahead_start) return false;
    const char* from = unit.buffer + unit.ahead_start;
    if (const char* lf = find_line_feed(from, unit.ahead_end - unit.ahead_start)) {
        const std::size_t start = unit.ahead_start;
        const std::size_t at = static_cast<std::size_t>(lf - unit.buffer);
        keep_ahead(unit, at + 1); // consumed even when the line turns out not to be one
        take_line(unit, start, at);
        return true;
    }
    if (unit.ahead_ends_line) {
        std::size_t start = unit.ahead_start;
        std::size_t end = unit.ahead_end;
        unit.ahead_start = unit.ahead_end = 0;
        unit.ahead_ends_line = false;
        take_line(unit, start, end);
        return true;
    }
    return false;
}

[[noreturn]] void end_of_input(vex_input_unit& unit) {
    if (vex_end_of_input_is_broken_pipe(unit.fd)) {
        unit.os_error = EPIPE;
        vex_input_failure(unit, VEX_MSG_READ_ERROR);
    }
    vex_input_failure(unit, VEX_MSG_END_OF_FILE);
}

} // namespace

bool vex_end_of_input_is_broken_pipe(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

void vex_input_failure(vex_input_unit& unit, unsigned message) {
    vex_statement_failure(unit, vex_post_action::release, message);
}

void vex_get(vex_input_unit& unit) {
    if (line_from_read_ahead(unit)) return;

    // The current line is abandoned; what is left of the read-ahead starts the new line.
    std::size_t filled = unit.ahead_end - unit.ahead_start;
    if (filled > 0 && unit.ahead_start > 0)
        std::memmove(unit.buffer, unit.buffer + unit.ahead_start, filled);
    unit.ahead_start = unit.ahead_end = 0;
    unit.line_start = unit.line_end = unit.scan = 0;

    for (;;) {
        if (filled == unit.capacity) grow(unit);
        const std::size_t wanted = unit.block_reads ? unit.capacity - filled : 1;
        const ssize_t n = ::read(unit.fd, unit.buffer + filled, wanted);
        if (n < 0) {
            // Console events are taken on their own thread, which ends the process; a
            // request that a signal cut short is simply made again.
            if (errno == EINTR) continue;
            const int error = errno;
            // A hang-up fails the terminal's read as it signals the process: the console
            // event's report and exit come first, and this read then reports nothing.
            vex_yield_to_console_event(unit.fd);
            unit.os_error = error;
            vex_input_failure(unit, VEX_MSG_READ_ERROR);
        }
        if (n == 0) {
            vex_yield_to_console_event(unit.fd); // as for a failed request
            // Bytes after the last line feed of the input are its last line; they are not
            // dropped. Only when no byte is waiting is this the end of the input.
            if (filled == 0) end_of_input(unit);
            take_line(unit, 0, filled);
            return;
        }

        const std::size_t got = static_cast<std::size_t>(n);
        const char* lf = find_line_feed(unit.buffer + filled, got);
        filled += got;
        // A short block from a VEX_READ file ends a line even without a line feed.
        const bool short_block =
            unit.block_reads && !unit.seek_back && got < wanted && unit.buffer[filled - 1] != '\n';
        if (lf == nullptr) {
            if (!short_block) continue;
            take_line(unit, 0, filled);
            return;
        }

        const std::size_t at = static_cast<std::size_t>(lf - unit.buffer);
        std::size_t rest = at + 1;
        if (unit.seek_back && filled > rest) {
            // Give the bytes after this line back to the file, so the next reader of the
            // descriptor starts just past the line feed. Should the offset not move, they
            // stay as read-ahead and are not lost.
            const off_t back = -static_cast<off_t>(filled - rest);
            if (::lseek(unit.fd, back, SEEK_CUR) >= 0) filled = rest;
        }
        unit.ahead_end = filled;
        unit.ahead_ends_line = short_block;
        keep_ahead(unit, rest);
        take_line(unit, 0, at);
        return;
    }
}
