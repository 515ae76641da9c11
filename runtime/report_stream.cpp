#include "runtime/report_stream.hpp"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Set once the VEXU0 redirection has been settled. Reports may come from the dialog thread
// and the console-event thread at once; the exchange makes exactly one of them settle it.
std::atomic<bool> error_stream_settled{false};

// Opens path for appending, created when missing, without waiting: a FIFO that no process
// reads fails at once (ENXIO) instead of blocking the report, and the run, for good; it
// counts as a file that cannot be opened. The descriptor then blocks as usual, so that a
// reader slower than the report receives all of it.
int open_for_appending(const char* path, int flags) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | flags, 0666);
    if (fd < 0) return -1;
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

} // namespace

std::size_t vex_text_mode_translate(const char* in, std::size_t in_size, std::size_t* consumed,
                                    char* out, std::size_t out_size) {
    std::size_t i = 0;
    std::size_t o = 0;
    for (; i < in_size; ++i) {
        if (in[i] == '\n') {
            if (out_size - o < 2) break;
            out[o++] = '\r';
            out[o++] = '\n';
        } else {
            if (out_size - o < 1) break;
            out[o++] = in[i];
        }
    }
    *consumed = i;
    return o;
}

std::size_t vex_text_mode_size(const char* text, std::size_t size) {
    std::size_t total = size;
    for (std::size_t i = 0; i < size; ++i)
        if (text[i] == '\n') ++total;
    return total;
}

void vex_write_text(int fd, const char* text, std::size_t size, char* scratch,
                    std::size_t scratch_size) {
    char chunk[1024];
    if (scratch == nullptr || scratch_size < 2) {
        scratch = chunk;
        scratch_size = sizeof chunk;
    }
    while (size > 0) {
        std::size_t consumed = 0;
        std::size_t produced =
            vex_text_mode_translate(text, size, &consumed, scratch, scratch_size);
        if (!vex_write_all(fd, scratch, produced)) return;
        text += consumed;
        size -= consumed;
    }
}

void vex_settle_error_stream() {
    if (error_stream_settled.exchange(true)) return;
    const char* path = std::getenv("VEXU0");
    if (path == nullptr) return;
    int fd = open_for_appending(path, 0);
    if (fd < 0) return; // keep the original standard error
    if (fd != STDERR_FILENO) {
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
}

void vex_append_text_to_file(const char* path, const char* text, std::size_t size, char* scratch,
                             std::size_t scratch_size) {
    int fd = open_for_appending(path, O_CLOEXEC);
    if (fd < 0) return;
    vex_write_text(fd, text, size, scratch, scratch_size);
    ::close(fd);
}
