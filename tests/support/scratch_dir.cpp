#include "support/scratch_dir.hpp"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

std::string temp_folder() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

std::string make_temp_directory(const std::string& prefix) {
    std::string name = temp_folder() + "/" + prefix + "-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + name);
    return name;
}

std::string make_temp_file(const std::string& prefix) {
    std::string name = temp_folder() + "/" + prefix + "-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed: " + name);
    close(fd);
    return name;
}

bool reachable_by_others(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return false;
    std::string folder = resolved;
    free(resolved);
    for (;;) {
        struct stat st {};
        if (stat(folder.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
        const auto slash = folder.find_last_of('/');
        if (slash == 0 || slash == std::string::npos) break;
        folder.erase(slash);
    }
    return true;
}

scratch_dir::scratch_dir(const char* prefix) : path_(make_temp_directory(prefix)) {}

scratch_dir::~scratch_dir() {
    const std::string command = "rm -rf '" + path_ + "'";
    (void)std::system(command.c_str());
}
