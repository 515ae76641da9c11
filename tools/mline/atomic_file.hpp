// A file replaced whole or not at all: written to a temporary file in the same folder and
// renamed over the target when complete. An error, an exception or SIGINT, SIGTERM, SIGHUP
// or SIGPIPE before commit removes the temporary file, so the target is never half written.
#pragma once

#include <string>

namespace mline {

class atomic_file {
  public:
    // Creates the temporary file; on failure fd() is -1 and error() says why.
    explicit atomic_file(std::string target);
    ~atomic_file(); // removes the temporary file unless committed
    atomic_file(const atomic_file&) = delete;
    atomic_file& operator=(const atomic_file&) = delete;

    int fd() const { return fd_; }
    const std::string& error() const { return error_; }

    // Flushes the file to disk, gives it the mode a new file would have (or the replaced
    // file's), and renames it over the target. False with error() on failure.
    bool commit();

  private:
    void discard();
    std::string target_;
    std::string temp_;
    std::string error_;
    int fd_ = -1;
    int slot_ = -1;
};

} // namespace mline
