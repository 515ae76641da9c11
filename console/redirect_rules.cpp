// Which system conditions count as a missing file, denied access, a malformed name or a
// missing device. Linux has no reserved device names: "NUL", "PRN" or "COM1" are ordinary
// file names, and /dev/null or a terminal is a path like any other.
#include "console/redirect_rules.hpp"

#include <errno.h>

#include <cctype>

#include "runtime/condition.hpp"

namespace {

struct device_name {
    std::string_view name;
    int fd;
};

constexpr device_name print_devices[] = {
    {"CON", 1},
    {"CONOUT$", 1},
    {"USER", 1},
    {"ERR", 2},
};

bool same_letters_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool is_missing(int error) {
    return error == ENOENT || error == ENOTDIR;
}
bool is_denied(int error) {
    return error == EACCES || error == EPERM;
}
bool is_bad_name(int error) {
    return error == ENAMETOOLONG || error == EINVAL || error == EILSEQ;
}

} // namespace

int vex_print_device(std::string_view trimmed) {
    for (const device_name& device : print_devices)
        if (same_letters_ignoring_case(trimmed, device.name)) return device.fd;
    return -1;
}

bool vex_open_retry_read_only(int error) {
    return is_denied(error) || error == EROFS;
}

bool vex_read_open_retry_read_only(int error) {
    return vex_open_retry_read_only(error) || error == ETXTBSY;
}

unsigned vex_print_open_message(int error, bool read_only_opened) {
    if (vex_open_retry_read_only(error))
        // Writing was refused. A file that can still be read is read-only; otherwise it
        // cannot be had at all, not even created where it should be.
        return read_only_opened ? VEX_MSG_WRITE_READONLY : VEX_MSG_PERMISSION_DENIED;
    if (is_missing(error)) return VEX_MSG_FILE_NOT_FOUND;
    if (is_bad_name(error)) return VEX_MSG_FILE_NAME_ERROR;
    // The rest, EISDIR among them: a directory is not a file that records can be written
    // to, and no matter of permission either.
    return VEX_MSG_OPEN_FAILURE;
}

unsigned vex_read_open_message(int error) {
    if (is_missing(error)) return VEX_MSG_FILE_NOT_FOUND;
    if (is_denied(error)) return VEX_MSG_PERMISSION_DENIED;
    if (is_bad_name(error)) return VEX_MSG_FILE_NAME_ERROR;
    // A device file with no device behind it, or a socket.
    if (error == ENXIO || error == ENODEV) return VEX_MSG_NO_SUCH_DEVICE;
    return VEX_MSG_OPEN_FAILURE;
}
