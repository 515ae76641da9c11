/*
 * Creates uniquely named files and directories for tests, lists and checks folders, and deletes a
 * scratch tree when its owner goes out of scope. A scratch_dir makes its directory on construction
 * and hands the same path to remove_tree on destruction. Creation throws on failure, while removal
 * ignores errors.
 */
#include "support/scratch_dir.hpp"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

std::string temp_folder() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

std::string make_temp_directory(const std::string& prefix) {
    // mkdtemp replaces the six X in place, so name itself holds the final path afterwards.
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

std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool reachable_by_others(const std::string& path) {
    // Symbolic links are resolved first, so that cutting off the last component leads to the real
    // parent. For /tmp/a/b the loop checks /tmp/a/b, /tmp/a and /tmp.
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

namespace {

void remove_tree(const std::string& path) {
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string child = path + "/" + name;
            struct stat st {};
            // lstat does not follow links, so a link to a directory is unlinked and what it points
            // to stays untouched.
            if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                remove_tree(child);
            else
                unlink(child.c_str());
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

} // namespace

scratch_dir::~scratch_dir() {
    remove_tree(path_);
}
