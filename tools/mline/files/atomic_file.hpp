// An output file written whole or not at all. A regular file (or a new one) is written to a
// temporary file in its folder and renamed over it when complete; a symbolic link is
// followed, and the file it names is replaced the same way in that file's folder, the link
// left as it is. A device or a FIFO is written in place: it cannot be replaced, and renaming
// over /dev/null would destroy the system's device node. A directory is refused.
//
// Every ending removes a temporary file that was not committed: the destructor (an error,
// an exception), exit, and the signals INT, TERM, HUP, QUIT, PIPE, ABRT, USR1, USR2, ALRM,
// VTALRM, PROF and XCPU, which then end the process as they would have (a signal found
// ignored, or with a handler of whoever runs this code, is left so). SIGXFSZ is ignored, so that a
// write past the file-size limit fails with EFBIG and is reported like a full disk.
#pragma once

#include <string>

namespace mline {

// Installs the cleanup for every ending (once per process; the constructor does it too).
void install_output_cleanup();

class atomic_file {
  public:
    // Opens the destination; on failure fd() is -1 and error() says why.
    explicit atomic_file(const std::string& path);
    ~atomic_file(); // removes the temporary file unless committed
    atomic_file(const atomic_file&) = delete;
    atomic_file& operator=(const atomic_file&) = delete;

    int fd() const { return fd_; }
    const std::string& error() const { return error_; }

    // A replaced file: flushes it to disk, gives it the mode (and, where allowed, the owner)
    // of the file it replaces or the mode a new file would have, and renames it over the
    // target. A device or FIFO: closes it. False with error() on failure.
    bool commit();

  private:
    void discard();
    std::string target_; // the file replaced, symbolic links followed
    std::string temp_;   // empty when written in place
    std::string error_;
    int fd_ = -1;
    int slot_ = -1;
    bool existed_ = false;
    unsigned mode_ = 0;
    unsigned uid_ = 0, gid_ = 0;
};

} // namespace mline
