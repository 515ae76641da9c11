// VEX_DIAGNOSTIC_LOG_FILE and VEXU0 naming a FIFO: without a reader the report is not held
// up (the FIFO counts as a file that cannot be opened); with one, the reader gets it all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace {

const std::string line59 =
    "vexrtl: severe (59): list-directed I/O syntax error, unit -4, file CONIN$\r\r\n";

class Fifo : public ::testing::Test {
  protected:
    // The process id and the test name in the path keep tests that run at the same time apart. A
    // FIFO left by a run that ended before TearDown is unlinked first, since mkfifo fails on a
    // name that exists.
    void SetUp() override {
        path_ = temp_folder() + "/microstrip-fifo-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        unlink(path_.c_str());
        ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    }
    void TearDown() override { unlink(path_.c_str()); }

    // The reply x is not a number, so the run ends in message 59; with the traceback off, that one
    // line is all of standard error. The time limit is there because a blocking open of a FIFO for
    // writing waits until a reader comes.
    program_result run_with(const char* variable) {
        return run_microstrip({.input = "x\n",
                               .env = {{variable, path_}, {"VEX_DISABLE_STACK_TRACE", "1"}},
                               .timeout_seconds = 10});
    }
    std::string path_;
};

TEST_F(Fifo, LogWithoutAReaderIsSkipped) {
    program_result r = run_with("VEX_DIAGNOSTIC_LOG_FILE");
    EXPECT_EQ(r.err, line59);
    EXPECT_EQ(r.exit_code(), 59);
}

TEST_F(Fifo, Vexu0WithoutAReaderLeavesReportsOnStandardError) {
    program_result r = run_with("VEXU0");
    EXPECT_EQ(r.err, line59);
    EXPECT_EQ(r.exit_code(), 59);
}

TEST_F(Fifo, LogWithAReaderGetsTheWholeReport) {
    // O_NONBLOCK lets this open return before there is a writer. A plain open would wait for one,
    // and the program starts only further down in this same thread.
    const int reader = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    program_result r = run_with("VEX_DIAGNOSTIC_LOG_FILE");
    EXPECT_EQ(r.err, line59);
    EXPECT_EQ(r.exit_code(), 59);
    char bytes[1024];
    // The short report fits in the pipe's buffer and stays there after the program ends, because
    // this descriptor is still open. If nothing was written, read returns 0 and the next assertion
    // stops the test before n is used as a length.
    const ssize_t n = read(reader, bytes, sizeof bytes);
    close(reader);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(n)), line59);
}

} // namespace
