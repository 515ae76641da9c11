// The command line run in-process for the page: run(argv) runs mline's own command code with
// standard output and standard error going to files of the module's in-memory file system,
// so that the page reads back the very bytes and messages the program writes.
#include <cstdio>
#include <emscripten/bind.h>
#include <exception>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tools/mline/cli/cli.hpp"

namespace {

// Standard output or error sent to a file for the life of one run, then restored.
class stream_to_file {
  public:
    stream_to_file(int fd, const char* path) : fd_(fd), saved_(::dup(fd)) {
        const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file >= 0) {
            ::dup2(file, fd_);
            ::close(file);
        }
    }
    ~stream_to_file() {
        if (saved_ < 0) return;
        ::dup2(saved_, fd_);
        ::close(saved_);
    }
    stream_to_file(const stream_to_file&) = delete;
    stream_to_file& operator=(const stream_to_file&) = delete;

  private:
    int fd_, saved_;
};

// The program's main: its status, with what it wrote in /run/stdout and /run/stderr.
int run(const std::vector<std::string>& args) {
    std::fflush(stdout);
    std::fflush(stderr);
    // The module's file system starts with the mask 0777, which would leave every file the
    // program writes unreadable (a new file takes 0666 less the mask); a shell's usual mask.
    ::umask(022);
    ::mkdir("/run", 0755);
    stream_to_file out(STDOUT_FILENO, "/run/stdout");
    stream_to_file err(STDERR_FILENO, "/run/stderr");
    std::vector<std::string> words;
    words.reserve(args.size() + 1);
    words.push_back("mline");
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int status = 1;
    // As the program's main: an exception that escapes is told and ends with status 1.
    try {
        status = mline::run_command_line(static_cast<int>(words.size()), argv.data());
    } catch (const std::bad_alloc&) {
        std::fputs("mline: not enough memory for this run\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mline: %s\n", e.what());
    }
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

} // namespace

EMSCRIPTEN_BINDINGS(mline_command) {
    emscripten::register_vector<std::string>("Words");
    emscripten::function("run", &run);
}
