// How a statement takes its unit while the run may be ending on another thread.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "console/output.hpp"
#include "console/units.hpp"
#include "runtime/ending.hpp"
#include "support/scratch_dir.hpp"

namespace {

std::string read_all(const std::string& path) {
    std::string text;
    int fd = ::open(path.c_str(), O_RDONLY);
    char chunk[4096];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    if (fd >= 0) ::close(fd);
    return text;
}

// The event thread has claimed the ending (and, in the second case, holds the output unit
// to close it) when the dialog thread begins an output statement: the statement writes
// nothing and reports nothing, and the run ends with the event's status.
TEST(StatementOnAnEndingRun, WritesNothingAndWaitsForTheEnd) {
    for (bool unit_held_by_exit_path : {false, true}) {
        SCOPED_TRACE(unit_held_by_exit_path ? "unit held by the exit path" : "ending claimed");
        const std::string name = make_temp_file("microstrip-statement");
        const int fd = ::open(name.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        EXPECT_EXIT(
            {
                ::dup2(fd, STDOUT_FILENO);
                ::dup2(fd, STDERR_FILENO);
                std::atomic<bool> ready{false};
                std::thread([&ready, unit_held_by_exit_path] {
                    (void)vex_claim_ending(1);
                    if (unit_held_by_exit_path)
                        (void)vex_console_output().claim(vex_unit_holder::exit_path);
                    ready.store(true);
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    vex_terminate(1);
                }).detach();
                while (!ready.load())
                    std::this_thread::yield();
                using namespace vex_notation;
                vex_wseq_fmt({nl, "not written", nl});
                ::_exit(99);
            },
            ::testing::ExitedWithCode(1), "");
        ::close(fd);
        EXPECT_EQ(read_all(name), "");
        ::unlink(name.c_str());
    }
}

} // namespace
