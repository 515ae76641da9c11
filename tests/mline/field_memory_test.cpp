// The field solver in bounded memory: a cross-section that needs more unknowns than the
// limit is refused from its geometry, before its matrices are allocated, so that the
// program answers in a small address space (these cases asked for gigabytes to terabytes).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/address_limit.hpp"
#include "support/run_program.hpp"

namespace {

constexpr rlim_t limit_bytes = rlim_t(200) << 20;

program_result mline_within_limit(const std::vector<std::string>& args) {
    return run_target_program(MLINE_BIN, {.args = args, .address_space_limit = limit_bytes});
}

} // namespace

TEST(FieldSolverMemory, TooLargeCrossSectionIsRefusedInBoundedMemory) {
    if (const char* why = address_limit_unavailable()) GTEST_SKIP() << why;
    const std::vector<std::vector<std::string>> cases = {
        // Grounds 200 times the gap wide inside an enclosure close to them.
        {"--line", "cpw", "--er", "2.65", "--h", "92um", "--w", "1mm", "--g", "649.8um", "--t",
         "35um", "--enclosure", "75.56um"},
        {"--line", "cpw", "--er", "4", "--h", "100um", "--w", "5mm", "--g", "0.65mm", "--t", "35um",
         "--enclosure", "75um", "--tand", "0,0.01", "--format", "csv"},
        // Strips a thousand times wider than their planes' spacing.
        {"--line", "stripline", "--er", "4", "--h", "2149um", "--t", "35um", "--w", "3m"},
        {"--line", "stripline", "--er", "4", "--h", "2149um", "--t", "35um", "--w", "10m"},
    };
    for (std::vector<std::string> args : cases) {
        std::string line;
        for (const std::string& a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        args.insert(args.begin(), {"analyze", "--solver", "field"});
        const program_result r = mline_within_limit(args);
        EXPECT_EQ(r.exit_code(), 1) << r.err;
        const std::string why = "the field solver needs more than 3000 unknowns";
        EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("memory"), std::string::npos) << r.err;
    }
}

// An ordinary cross-section still solves in the same address space.
TEST(FieldSolverMemory, OrdinaryCrossSectionSolvesInTheSameLimit) {
    if (const char* why = address_limit_unavailable()) GTEST_SKIP() << why;
    const program_result r = mline_within_limit({"analyze", "--solver", "field", "--line", "gcpw",
                                                 "--er", "4.4", "--h", "0.2mm", "--w", "0.3mm",
                                                 "--g", "0.2mm", "--t", "35um", "--format", "csv"});
    EXPECT_EQ(r.exit_code(), 0) << r.err;
    EXPECT_NE(r.out.find("z0_ohm"), std::string::npos) << r.out;
}

// The fill's threads take small stacks: an enclosed cpw of some 1800 unknowns filled on 16
// threads needs about 60 MB, and solves in 100 MB (threads of the default 8 MB stack would
// reserve 128 MB and fail it).
TEST(FieldSolverMemory, AParallelFillFitsASmallAddressSpace) {
    if (const char* why = address_limit_unavailable()) GTEST_SKIP() << why;
    const program_result r = run_target_program(
        MLINE_BIN,
        {.args = {"analyze", "--solver",    "field", "--line",    "cpw", "--er",     "4",
                  "--h",     "1mm",         "--w",   "1mm",       "--g", "0.2mm",    "--t",
                  "35um",    "--enclosure", "1mm",   "--threads", "16",  "--format", "csv"},
         .address_space_limit = rlim_t(100) << 20});
    EXPECT_EQ(r.exit_code(), 0) << r.err;
    EXPECT_NE(r.out.find("z0_ohm"), std::string::npos) << r.out;
}
