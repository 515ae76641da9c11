#include "tools/mline/files/user_materials.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace mline {

std::string user_materials_path() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/mline/materials.toml";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/mline/materials.toml";
    return "";
}

std::variant<std::vector<substrate>, parse_error> load_substrates() {
    const std::string path = user_materials_path();
    if (path.empty()) return substrates_with(std::nullopt);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (errno == ENOENT || errno == ENOTDIR) return substrates_with(std::nullopt);
        return parse_error{"cannot read " + path + ": " + std::strerror(errno)};
    }
    materials_text user{path, ""};
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        user.text.append(buf, n);
    const bool failed = std::ferror(f);
    const int err = errno;
    std::fclose(f);
    if (failed) return parse_error{"cannot read " + path + ": " + std::strerror(err)};
    return substrates_with(user);
}

} // namespace mline
