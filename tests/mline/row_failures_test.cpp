// Rows that fail say why and carry no value a format cannot show: a length that overflows,
// or memory that runs out on any of the run's threads.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/address_limit.hpp"
#include "support/run_program.hpp"

namespace {

program_result run_mline(std::vector<std::string> args, std::optional<rlim_t> limit = {}) {
    return run_target_program(MLINE_BIN, {.args = std::move(args), .address_space_limit = limit});
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

} // namespace

// The length of a phase of 1e306 degrees at 1 Hz is not finite: the row fails, says so, and
// leaves the length out as it leaves out every other value it has not got.
TEST(FailedRows, CarryNoInfinity) {
    for (const char* format : {"csv", "json", "table"}) {
        const program_result r = run_mline({"analyze", "--er", "4.4", "--h", "1.6mm", "--w", "3mm",
                                            "--f", "1Hz", "--phase", "1e306", "--format", format});
        EXPECT_EQ(r.exit_code(), 1) << format << r.err;
        EXPECT_EQ(r.out.find("inf"), std::string::npos) << format << r.out;
        EXPECT_NE(r.out.find("the models give no finite len_m"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "mline: warning: row 1 has no values: the models give no finite len_m\n");
    }
    const program_result csv = run_mline({"analyze", "--er", "4.4", "--h", "1.6mm", "--w", "3mm",
                                          "--f", "1Hz", "--phase", "1e306", "--format", "csv"});
    const std::vector<std::string> lines = lines_of(csv.out);
    ASSERT_EQ(lines.size(), 2u) << csv.out;
    EXPECT_EQ(lines[1].rfind("4.4,0.0016,0.003,0,1,,", 0), 0u) << lines[1];
}

// A field sweep on four threads in an address space too small for its solves: every row is
// written, each without values names the lack of memory, and the run ends with status 1
// (it used to end in std::terminate, status 134).
TEST(FailedRows, MemoryRunningOutOnWorkerThreadsFailsRows) {
    if (const char* why = address_limit_unavailable()) GTEST_SKIP() << why;
    const program_result r = run_mline({"analyze",
                                        "--solver",
                                        "field",
                                        "--line",
                                        "gcpw",
                                        "--er",
                                        "4.4",
                                        "--h",
                                        "0.2mm",
                                        "--w",
                                        "0.3mm",
                                        "--g",
                                        "0.2mm",
                                        "--t",
                                        "35um",
                                        "--accuracy",
                                        "1e-5",
                                        "--tand",
                                        "0,0.01,0.02,0.03",
                                        "--threads",
                                        "4",
                                        "--format",
                                        "csv"},
                                       rlim_t(100) << 20);
    EXPECT_EQ(r.exit_code(), 1) << r.err;
    EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 5u) << r.out;
    int short_of_memory = 0;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].find("not enough memory") != std::string::npos) ++short_of_memory;
    EXPECT_GT(short_of_memory, 0) << r.out;
    EXPECT_NE(r.err.find("has no values: not enough memory"), std::string::npos) << r.err;
}
