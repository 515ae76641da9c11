// A fresh directory under /tmp for one test, removed with everything in it at the end.
#pragma once

#include <string>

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
