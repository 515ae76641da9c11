// Names for the redirected console units. A path is made absolute by text alone: the file
// is never looked at and symbolic links are not followed, so the name shown in a message
// is the one the user gave, placed in the directory the program ran in.
#include "console/redirect_path.hpp"

#include <errno.h>
#include <unistd.h>

#include <vector>

#include "console/char_class.hpp"

std::string vex_trim_blanks(std::string_view value) {
    std::size_t begin = 0, end = value.size();
    while (begin < end && vex_is_blank(value[begin]))
        ++begin;
    while (end > begin && vex_is_blank(value[end - 1]))
        --end;
    return std::string(value.substr(begin, end - begin));
}

std::string vex_current_directory() {
    // getcwd reports ERANGE while the buffer is too small; a directory deeper than PATH_MAX
    // still has a name, so the buffer grows until it fits.
    std::vector<char> buffer(256);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string vex_absolute_against(std::string_view directory, std::string_view path) {
    std::string joined;
    if (!path.empty() && path.front() == '/') {
        joined = path;
    } else if (directory.empty()) {
        return std::string(path);
    } else {
        joined.reserve(directory.size() + 1 + path.size());
        joined = directory;
        joined += '/';
        joined += path;
    }

    std::string result;
    result.reserve(joined.size());
    std::size_t at = 0;
    while (at < joined.size()) {
        std::size_t next = joined.find('/', at);
        if (next == std::string::npos) next = joined.size();
        std::string_view part(joined.data() + at, next - at);
        if (!part.empty() && part != ".") {
            result += '/';
            result += part;
        }
        at = next + 1;
    }
    // The root alone, or a name that ended with a slash, keeps its closing slash.
    if (result.empty() || joined.back() == '/') result += '/';
    return result;
}

std::string vex_absolute_path(std::string_view path) {
    if (!path.empty() && path.front() == '/') return vex_absolute_against({}, path);
    return vex_absolute_against(vex_current_directory(), path);
}
