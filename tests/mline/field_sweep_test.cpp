// A field-solver sweep solves its points on several threads and writes what one thread
// writes, byte for byte; the progress bar goes only to a terminal.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"

namespace {

program_result run_mline(std::vector<std::string> args) {
    return run_target_program(MLINE_BIN, {.args = std::move(args)});
}

TEST(FieldSweep, ManyThreadsWriteWhatOneWrites) {
    for (const char* format : {"csv", "table"}) {
        const std::vector<std::string> base{"analyze", "--line",      "coupled-microstrip",
                                            "--er",    "4.2",         "--h",
                                            "0.1mm",   "--w",         "0.1mm:0.2mm:5",
                                            "--s",     "0.1mm,0.2mm", "--t",
                                            "35um",    "--f",         "1GHz,5GHz",
                                            "--metal", "copper",      "--solver",
                                            "field",   "--format",    format};
        std::vector<std::string> one = base, many = base;
        one.insert(one.end(), {"--threads", "1"});
        many.insert(many.end(), {"--threads", "6"});
        const program_result a = run_mline(one), b = run_mline(many);
        ASSERT_EQ(a.exit_code(), 0) << a.err;
        ASSERT_EQ(b.exit_code(), 0) << b.err;
        EXPECT_EQ(a.out, b.out) << format;
        // Standard error is a pipe here: no progress bar.
        EXPECT_EQ(a.err, "");
        EXPECT_EQ(b.err, "");
    }
}

} // namespace
