// A field-solver sweep solves its points on several threads and writes what one thread
// writes, byte for byte; the progress bar goes only to a terminal.
#include <cstdlib>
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

// Every row of a field run carries the solver's error estimate, within the accuracy asked;
// a closed-form run has no such key.
TEST(FieldSweep, RowsCarryTheSolversErrorEstimate) {
    const std::vector<std::string> base{"analyze", "--er",           "4.4", "--h",  "0.2mm",
                                        "--w",     "0.35mm:0.4mm:2", "--t", "35um", "--f",
                                        "1GHz",    "--format",       "json"};
    for (const char* accuracy : {"1e-3", "1e-4"}) {
        std::vector<std::string> args = base;
        args.insert(args.end(), {"--solver", "field", "--accuracy", accuracy});
        const program_result r = run_mline(args);
        ASSERT_EQ(r.exit_code(), 0) << r.err;
        const std::string key = "\"field_error_estimate\":";
        int rows = 0;
        for (std::size_t at = r.out.find(key); at != std::string::npos;
             at = r.out.find(key, at + 1)) {
            const double e = std::strtod(r.out.c_str() + at + key.size(), nullptr);
            EXPECT_GT(e, 0) << accuracy;
            EXPECT_LE(e, std::strtod(accuracy, nullptr)) << accuracy;
            ++rows;
        }
        EXPECT_EQ(rows, 2) << r.out;
    }
    const program_result closed = run_mline(base);
    ASSERT_EQ(closed.exit_code(), 0) << closed.err;
    EXPECT_EQ(closed.out.find("field_error_estimate"), std::string::npos);
}

} // namespace
