/*
 * Finds the user's materials file from the environment and hands its text on to be joined with the
 * shipped presets.
 */
#include "tools/mline/files/user_materials.hpp"

#include <cstdlib>
#include <optional>

#include "tools/mline/files/regular_file.hpp"

namespace mline {

std::string user_materials_path() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A value that is unset, empty or relative is passed over in favour of HOME.
    if (xdg && *xdg == '/') return std::string(xdg) + "/mline/materials.toml";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/mline/materials.toml";
    return "";
}

std::variant<std::vector<substrate>, parse_error> load_substrates() {
    const std::string path = user_materials_path();
    if (path.empty()) return substrates_with(std::nullopt);
    auto read = read_regular_file(path);
    if (auto* e = std::get_if<file_read_error>(&read)) {
        // Having no such file is normal and gives the shipped presets alone; other read failures
        // are reported.
        if (e->missing) return substrates_with(std::nullopt);
        return parse_error{e->message};
    }
    const materials_text user{path, std::move(std::get<std::string>(read))};
    return substrates_with(user);
}

} // namespace mline
