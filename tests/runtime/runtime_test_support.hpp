// Helpers for the run-time tests: a clean environment for the reporter's switches, temporary
// files, and a unit that marks on standard error what is done to it.
#pragma once

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "support/scratch_dir.hpp"

#include "runtime/report_stream.hpp"
#include "runtime/unit.hpp"

// Removes every switch the reporter and the exit path read, so a developer's shell cannot
// change a death test's bytes.
inline void clear_report_switches() {
    for (const char* name :
         {"VEXU0", "VEX_DIAGNOSTIC_LOG_FILE", "VEX_DISABLE_DIAGNOSTIC_DISPLAY",
          "VEX_DISABLE_STACK_TRACE", "VEX_GENERATE_DEBUG_EXCEPTION", "VEX__IS_DEBUGGER_PRESENT",
          "VEX_ENABLE_VERBOSE_STACK_TRACE", "VEX_FULL_SRC_FILE_SPEC", "VEX_RUN_FLAWED_PENTIUM",
          "VEX_IGNORE_EXCEPTIONS", "VEX_NOERROR_DIALOGS", "vexl_dump_flag", "zarvex_dump_flag"})
        ::unsetenv(name);
}

// A fresh path in the test's temporary directory (the file itself is not created).
inline std::string temp_path(const std::string& stem) {
    static int serial = 0;
    std::string path = temp_folder() + "/microstrip-" + stem + "-" + std::to_string(::getpid()) +
                       "-" + std::to_string(++serial);
    ::unlink(path.c_str());
    return path;
}

inline std::string read_file(const std::string& path) {
    std::string text;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return "<missing>";
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

inline void write_file(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    vex_write_all(fd, text.data(), text.size());
    ::close(fd);
}

// Writes mark to standard error untranslated, so the order of unit actions and report
// lines shows in the captured bytes.
inline void mark(const char* text) {
    vex_write_all(STDERR_FILENO, text, std::char_traits<char>::length(text));
}

struct marking_unit : vex_unit {
    bool close_succeeds = true;
    marking_unit(int unit_number, const char* name) {
        number = unit_number;
        file_name = name;
        connected = true;
    }
    void release() override {
        mark("[release]");
        vex_unit::release();
    }
    void reset() override {
        mark("[reset]");
        file_name.clear();
    }
    bool close() override {
        mark(close_succeeds ? "[close]" : "[close fails]");
        return close_succeeds;
    }
};

// Runs body in a death-test child with standard error sent to a file and the reporter's
// switches cleared; expects the child to exit with status and returns what it wrote to
// standard error. A body that returns ends the child with status 250.
template <typename Body>
std::string stderr_of_exit(Body body, int status) {
    std::string path = temp_path("stderr");
    EXPECT_EXIT(
        {
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, STDERR_FILENO);
            ::close(fd);
            clear_report_switches();
            body();
            ::_exit(250);
        },
        ::testing::ExitedWithCode(status), "");
    std::string text = read_file(path);
    ::unlink(path.c_str());
    return text;
}

// Checks that keep the names of those that fail, for a death-test child, where a failed
// EXPECT cannot reach the parent: report_and_exit writes the names to standard error and
// ends the child with status 0. The parent expects standard error empty
// (EXPECT_EQ(stderr_of_exit(...), "")), so a failure shows which checks failed.
class named_checks {
  public:
    void operator()(bool ok, const std::string& what) {
        if (!ok) failed_ += "check failed: " + what + "\n";
    }
    const std::string& failed() const { return failed_; }
    [[noreturn]] void report_and_exit() const {
        (void)!::write(STDERR_FILENO, failed_.data(), failed_.size());
        ::_exit(0);
    }

  private:
    std::string failed_;
};

// The traceback heading as it arrives on standard error (text mode).
inline const std::string traceback_heading =
    "Image              PC        Routine            Line        Source             \r\n";
