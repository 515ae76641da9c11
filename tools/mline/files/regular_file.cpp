#include "tools/mline/files/regular_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mline {

namespace {

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a directory";
    if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
    if (S_ISCHR(mode)) return "it is a character device, not a regular file";
    if (S_ISBLK(mode)) return "it is a block device, not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    return "it is not a regular file";
}

// Closes the descriptor on every way out.
struct descriptor {
    int fd;
    ~descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

std::variant<std::string, file_read_error> read_regular_file(const std::string& path) {
    const auto failed = [&](const std::string& why, bool missing = false) {
        return file_read_error{"cannot read " + path + ": " + why, missing};
    };
    // O_NONBLOCK: opening a FIFO for reading does not wait for a writer (a regular file
    // reads as it would without it).
    const descriptor d{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (d.fd < 0) {
        const int e = errno;
        return failed(std::strerror(e), e == ENOENT || e == ENOTDIR);
    }
    struct stat st {};
    if (::fstat(d.fd, &st) != 0) return failed(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return failed(kind_of(st.st_mode));
    const auto too_large = [&] {
        return failed("larger than " + std::to_string(input_file_limit >> 20) +
                      " MiB, too large for this input");
    };
    if (static_cast<unsigned long long>(st.st_size) > input_file_limit) return too_large();
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(d.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(std::strerror(errno));
        if (n == 0) return text;
        // A file that grows while it is read is held to the same limit.
        if (text.size() + static_cast<std::size_t>(n) > input_file_limit) return too_large();
        text.append(buf, static_cast<std::size_t>(n));
    }
}

} // namespace mline
