// The whole text of an input file (a stackup, the user's materials), read only when it is a
// regular file: a FIFO, a device or a socket is refused at once instead of blocking the run
// (the file is opened without waiting for a writer, then looked at), and a file too large
// for an input of this kind is refused before it is read.
#pragma once

#include <cstddef>
#include <string>
#include <variant>

namespace mline {

struct file_read_error {
    std::string message;  // "cannot read PATH: why"
    bool missing = false; // the file (or a folder on its path) does not exist
};

// Input files are small: a stackup or a materials file of more than this is no such file.
inline constexpr std::size_t input_file_limit = 16u << 20;

std::variant<std::string, file_read_error> read_regular_file(const std::string& path);

} // namespace mline
