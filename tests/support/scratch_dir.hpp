// Temporary files and folders for tests, all in the test's temporary folder: $TMPDIR, or
// /tmp when that is unset or empty.
#pragma once

#include <string>
#include <vector>

// The folder that holds every test's temporary files and folders.
std::string temp_folder();

// A fresh directory <temp_folder>/<prefix>-XXXXXX, mode 0700; throws when it cannot be made.
std::string make_temp_directory(const std::string& prefix);

// A fresh empty file <temp_folder>/<prefix>-XXXXXX, mode 0600; throws when it cannot be made.
std::string make_temp_file(const std::string& prefix);

// The names of what folder holds, less "." and "..", sorted; none when it cannot be read.
std::vector<std::string> folder_entries(const std::string& folder);

// Whether a user without privileges can reach path: every folder from the root down to
// it, path included, can be searched by others.
bool reachable_by_others(const std::string& path);

// A fresh directory in the temporary folder for one test, removed with everything in it at
// the end.
class scratch_dir {
  public:
    explicit scratch_dir(const char* prefix = "microstrip");
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const std::string& path() const { return path_; }
    std::string path(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};
