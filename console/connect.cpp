// Connection of the console units, once, in the first statement on each. Without VEX_PRINT
// and VEX_READ (or with a value that is empty or all blanks, which is what an accidental
// "export VEX_PRINT=" leaves) the units use the standard streams; otherwise the value names
// a device or a file, and a connection that fails ends the run with its report.
#include "console/connect.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/redirect_path.hpp"
#include "console/redirect_rules.hpp"
#include "runtime/condition.hpp"
#include "runtime/descriptor.hpp"
#include "runtime/unit.hpp"

namespace {

// The longest name the input unit may carry; an absolute form this long or longer gives
// way to the name as it was given.
constexpr std::size_t read_name_limit = 256;

std::string trimmed_variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? vex_trim_blanks(value) : std::string();
}

// Descriptors are not inherited by the commands the end-of-run pause runs, and a terminal
// opened here never becomes the controlling terminal. A file is never given the number of
// a closed standard stream, which the other unit would then use in its place.
int open_file(const std::string& path, int flags, mode_t mode = 0) {
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    return vex_above_standard_streams(fd);
}

bool is_fifo(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool is_regular_file(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

[[noreturn]] void fail(vex_console_unit& unit, vex_post_action post_action, unsigned message) {
    vex_statement_failure(unit, post_action, message);
}

void finish(vex_unit& unit) {
    unit.connected = true;
    vex_register_unit(unit);
}

void connect_output_stream(vex_output_unit& unit, int fd, std::string name) {
    unit.fd = fd;
    unit.file_name = std::move(name);
    finish(unit);
}

// A file for the records: opened for reading and writing, created when missing, at its
// start; cut after the first record so that it holds exactly this run's records.
void connect_output_file(vex_output_unit& unit, const std::string& path) {
    unit.file_name = vex_absolute_path(path);
    // A FIFO is opened for writing alone, so that the run waits for its reader and the
    // reader sees the end when the run is over; read-write would keep a reader end open
    // in this process.
    const bool fifo = is_fifo(path);
    int fd = fifo ? open_file(path, O_WRONLY) : open_file(path, O_RDWR | O_CREAT, 0666);
    if (fd < 0) {
        const int error = errno;
        bool read_only_opened = false;
        if (vex_open_retry_read_only(error)) {
            // Non-blocking, so that probing a FIFO does not wait for a writer.
            int probe = open_file(path, O_RDONLY | O_NONBLOCK);
            read_only_opened = probe >= 0;
            if (read_only_opened) ::close(probe);
        }
        fail(unit, vex_post_action::release, vex_print_open_message(error, read_only_opened));
    }
    unit.fd = fd;
    unit.owns_fd = true;
    // Only a regular file can be cut; a terminal, /dev/null or a FIFO is written as it is.
    unit.cut_after_first = is_regular_file(fd);
    finish(unit);
}

// The file the replies are read from: an existing file, opened for reading and writing and
// else for reading alone, never created.
void connect_input_file(vex_input_unit& unit, const std::string& path) {
    std::string name = vex_absolute_path(path);
    if (name.size() >= read_name_limit) name = path;
    unit.file_name = name;
    if (name.size() > read_name_limit) fail(unit, vex_post_action::reset, VEX_MSG_FILE_NAME_ERROR);

    int fd;
    if (is_fifo(path)) {
        // For reading alone, so that the end of the writer's data reaches the reader.
        fd = open_file(path, O_RDONLY);
    } else {
        fd = open_file(path, O_RDWR);
        if (fd < 0 && vex_read_open_retry_read_only(errno)) fd = open_file(path, O_RDONLY);
    }
    if (fd < 0) {
        const int error = errno;
        const unsigned message = vex_read_open_message(error);
        // Only an open failure without a message of its own shows the system's words.
        if (message == VEX_MSG_OPEN_FAILURE) unit.os_error = error;
        fail(unit, vex_post_action::reset, message);
    }
    unit.fd = fd;
    unit.owns_fd = true;
    // A regular file is read in blocks with a read-ahead; a FIFO, a terminal or another
    // device one byte per request, since a short read there says nothing about a line end.
    unit.block_reads = is_regular_file(fd);
    finish(unit);
}

} // namespace

void vex_connect_output(vex_output_unit& unit) {
    const std::string value = trimmed_variable("VEX_PRINT");
    if (value.empty()) return connect_output_stream(unit, STDOUT_FILENO, "CONOUT$");
    if (int fd = vex_print_device(value); fd >= 0) return connect_output_stream(unit, fd, value);
    connect_output_file(unit, value);
}

void vex_connect_input(vex_input_unit& unit) {
    const std::string value = trimmed_variable("VEX_READ");
    if (!value.empty()) return connect_input_file(unit, value);
    unit.fd = STDIN_FILENO;
    unit.file_name = "CONIN$";
    // Standard input that is a regular file is read in blocks; anything else byte by byte.
    vex_configure_input_reads(unit);
    finish(unit);
}
