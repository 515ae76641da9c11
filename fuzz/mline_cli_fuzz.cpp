// mline's command line, with its numbers, units and sweeps, run in-process on fuzzed
// arguments (one per line of the input). Every run must end with one of mline's own
// statuses (0, 1, 2), say its failures on lines of its own ("mline: ..."), and write no
// number that is an infinity, a NaN or a JSON null, whatever it was given. Options that
// name a file are dropped, so that nothing is written outside the run's scratch folder,
// and the rows are capped so that every run is short.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "tools/mline/cli/cli.hpp"

namespace {

// Options whose value names a file, and the cap this target sets itself: none when the
// argument is none of them, the argument alone when the value is attached (--plot=x.svg,
// -ox.csv), and the argument with the next one otherwise.
int dropped_arguments(std::string_view a) {
    for (std::string_view o :
         {"--output", "--plot", "--smith", "--materials", "--max-rows", "-o"}) {
        if (a == o) return 2;
        if (a.substr(0, o.size()) == o && (o == "-o" || a[o.size()] == '=')) return 1;
    }
    return 0;
}

std::vector<std::string> arguments_of(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> raw;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            raw.push_back(current);
            current.clear();
        } else if (data[i] != '\0') {
            current += static_cast<char>(data[i]);
        }
    }
    if (!current.empty()) raw.push_back(current);
    std::vector<std::string> args;
    for (std::size_t i = 0; i < raw.size() && args.size() < 64;) {
        if (const int n = dropped_arguments(raw[i])) {
            i += static_cast<std::size_t>(n);
            continue;
        }
        args.push_back(raw[i++].substr(0, 256));
    }
    // The cap follows the command, where its options are read.
    if (!args.empty()) args.insert(args.begin() + 1, {"--max-rows", "2000"});
    return args;
}

// The text written to a descriptor during the call.
class captured {
  public:
    explicit captured(int fd) : fd_(fd), file_(::memfd_create("mline_fuzz", 0)) {
        saved_ = ::dup(fd_);
        ::dup2(file_, fd_);
    }
    std::string finish() {
        std::fflush(nullptr);
        std::cout.flush();
        std::cerr.flush();
        ::dup2(saved_, fd_);
        ::close(saved_);
        std::string text;
        char buf[65536];
        ::lseek(file_, 0, SEEK_SET);
        for (ssize_t n; (n = ::read(file_, buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<std::size_t>(n));
        ::close(file_);
        return text;
    }

  private:
    int fd_, file_, saved_;
};

bool word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A word inf, nan, null, Infinity or NaN standing alone: a number that is not finite.
std::string_view non_finite_word(std::string_view text) {
    for (std::string_view w : {"inf", "nan", "null", "Infinity", "NaN", "INF", "NAN"}) {
        for (std::size_t at = text.find(w); at != std::string_view::npos;
             at = text.find(w, at + 1)) {
            const bool before = at > 0 && word_char(text[at - 1]);
            const bool after = at + w.size() < text.size() && word_char(text[at + w.size()]);
            if (!before && !after) return w;
        }
    }
    return {};
}

void fail(const char* what, const std::vector<std::string>& args, const std::string& text) {
    std::fprintf(stderr, "mline_cli_fuzz: %s\n  arguments:", what);
    for (const std::string& a : args)
        std::fprintf(stderr, " [%s]", a.c_str());
    std::fprintf(stderr, "\n  output:\n%s\n", text.c_str());
    std::abort();
}

} // namespace

// Relative file names, if any slip through, land in a folder of the fuzzer's own: each run
// starts in it and returns to the fuzzer's folder, where the corpus paths lead.
class in_scratch_folder {
  public:
    in_scratch_folder() : back_(::open(".", O_RDONLY | O_DIRECTORY)) {
        static const std::string dir = [] {
            const char* tmp = std::getenv("TMPDIR");
            std::string d = std::string(tmp && *tmp ? tmp : "/tmp") + "/mline_cli_fuzz_XXXXXX";
            if (::mkdtemp(d.data()) == nullptr) std::abort();
            return d;
        }();
        if (back_ < 0 || ::chdir(dir.c_str()) != 0) std::abort();
    }
    ~in_scratch_folder() {
        if (::fchdir(back_) != 0) std::abort();
        ::close(back_);
    }
    in_scratch_folder(const in_scratch_folder&) = delete;
    in_scratch_folder& operator=(const in_scratch_folder&) = delete;

  private:
    int back_;
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args = arguments_of(data, size);
    std::vector<std::string> storage = {"mline"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const in_scratch_folder folder;
    captured out(STDOUT_FILENO), err(STDERR_FILENO);
    const int status = mline::run_command_line(static_cast<int>(storage.size()), argv.data());
    const std::string err_text = err.finish();
    const std::string out_text = out.finish();

    if (status < 0 || status > 2) fail("a status that is not mline's", args, err_text);
    if (!non_finite_word(out_text).empty()) fail("a number that is not finite", args, out_text);
    for (std::size_t start = 0; start < err_text.size();) {
        const std::size_t end = err_text.find('\n', start);
        if (err_text.compare(start, 7, "mline: ") != 0)
            fail("standard error that is not mline's message", args, err_text);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return 0;
}
