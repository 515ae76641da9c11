// Writes that fail because of where they go: to a pipe whose reader has gone, or past the
// file-size limit. Each fails with its error and is handled like any other failed write:
// message 38 for the dialog's records, a fatal report's status kept, a log or the pause
// prompt passed over. None ends the run by a signal.
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace {

const std::string menu = "\r\nAn ANALYSIS problem (1) or a DESIGN problem (2)?\r\n\r\n";
const std::string analysis_replies = "1\n4.4\n1.6\n3.0\n\n";
const std::string syntax_report =
    "vexrtl: severe (59): list-directed I/O syntax error, unit -4, file CONIN$\r\r\n";

std::string write_report(const std::string& file) {
    return "vexrtl: severe (38): error during write, unit -1, file " + file + "\r\r\n";
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WriteFailure : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return dir.path(name); }
    void fill(const std::string& name, std::size_t size) const {
        std::ofstream(path(name), std::ios::binary) << std::string(size, 'x');
    }
    program_options options(const std::string& input,
                            std::map<std::string, std::string> env = {}) const {
        // Built in place rather than assigned: g++ 12 at -O3 warns falsely (-Wrestrict) on
        // assigning a literal to a string.
        env.erase("VEX_DISABLE_STACK_TRACE");
        env.emplace("VEX_DISABLE_STACK_TRACE", "1");
        return {.input = input, .env = std::move(env), .cwd = dir.path()};
    }

    scratch_dir dir{"microstrip-write"};
};

void expect_status(const program_result& r, int code) {
    EXPECT_EQ(r.signal(), 0) << "ended by signal " << r.signal();
    EXPECT_EQ(r.exit_code(), code);
}

// Standard output without a reader: FailureInjection.StandardOutputPipeWithoutReader.
TEST_F(WriteFailure, PipeWithoutReader) {
    // The report itself cannot be written: the run still ends with the report's status.
    program_options o = options("abc\n");
    o.stderr_reader_gone = true;
    program_result r = run_microstrip(o);
    expect_status(r, 59);
    EXPECT_EQ(r.out, menu);

    // The pause prompt's failure is passed over: the empty answer ends the run.
    o = options("3\n\n", {{"VEX_PRINT", "/dev/null"}});
    o.stdout_reader_gone = true;
    r = run_microstrip(o);
    expect_status(r, 0);
    EXPECT_EQ(r.err, "");
}

TEST_F(WriteFailure, PastTheFileSizeLimit) {
    // Records to a file that reaches the limit in the middle of the run.
    program_options o = options(analysis_replies, {{"VEX_PRINT", "records.txt"}});
    o.file_size_limit = 100;
    program_result r = run_microstrip(o);
    expect_status(r, 38);
    EXPECT_EQ(r.err, write_report(path("records.txt")));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(path("records.txt")).size(), 100u);

    // A log already at the limit is skipped like any log that cannot be written.
    fill("log.txt", 100);
    o = options("abc\n", {{"VEX_DIAGNOSTIC_LOG_FILE", "log.txt"}});
    o.file_size_limit = 100;
    r = run_microstrip(o);
    expect_status(r, 59);
    EXPECT_EQ(r.err, syntax_report);
    EXPECT_EQ(read_file(path("log.txt")), std::string(100, 'x'));

    // A pause prompt that goes to such a file is passed over.
    fill("out.txt", 100);
    o = options("3\n\n", {{"VEX_PRINT", "/dev/null"}});
    o.file_size_limit = 100;
    o.stdout_file = path("out.txt");
    r = run_microstrip(o);
    expect_status(r, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(path("out.txt")), std::string(100, 'x'));
}

} // namespace
