// Field syntheses in bounded memory: the search starts from the closed forms' answer and
// never widens a strip past 100 times its planes' spacing, and a width the solver cannot
// mesh is the end of the reachable range, so that each of these (which walked into meshes of
// gigabytes, or were killed for want of memory) answers in a small address space.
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

struct memory_case {
    std::vector<std::string> args;
    int status;
    const char* says; // in the output (status 0) or the error (status 1)
};

} // namespace

TEST(SynthesisMemory, FieldSynthesesAnswerInBoundedMemory) {
    if (const char* why = address_limit_unavailable()) GTEST_SKIP() << why;
    const std::vector<memory_case> cases = {
        {{"--line", "stripline", "--er", "4.4", "--h", "1.2mm", "--t", "0.5oz", "--z0", "50"},
         0,
         "w_m"},
        {{"--line", "stripline", "--er", "4.4", "--h", "1.2mm", "--h-above", "0.8mm", "--t",
          "0.5oz", "--z0", "50"},
         0,
         "w_m"},
        {{"--line", "coupled-stripline", "--er", "4.4", "--h", "1.2mm", "--t", "0.5oz", "--s",
          "0.3mm", "--zdiff", "100"},
         0,
         "w_m"},
        {{"--line", "gcpw", "--er", "4.4", "--h", "0.2mm", "--t", "35um", "--g", "0.2mm",
          "--mask-t", "20um", "--mask-er", "3.5", "--z0", "50"},
         0,
         "w_m"},
        // Beyond the widest strip searched: out of reach, with the range reached.
        {{"--line", "stripline", "--er", "4.4", "--h", "1.2mm", "--t", "0.5oz", "--z0", "0.3"},
         1,
         "--z0 0.3 ohm cannot be reached: on this substrate the line reaches"},
        {{"--line", "gcpw", "--er", "4.4", "--h", "0.2mm", "--t", "35um", "--g", "0.2mm", "--z0",
          "500"},
         1,
         "--z0 500 ohm cannot be reached"},
    };
    for (const memory_case& k : cases) {
        std::vector<std::string> args = k.args;
        std::string line;
        for (const std::string& a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        args.insert(args.begin(), {"synthesize", "--solver", "field", "--format", "csv"});
        const program_result r = mline_within_limit(args);
        EXPECT_EQ(r.exit_code(), k.status) << r.err;
        EXPECT_NE((k.status == 0 ? r.out : r.err).find(k.says), std::string::npos)
            << r.out << r.err;
        EXPECT_EQ(r.err.find("memory"), std::string::npos) << r.err;
        // Standard error is a pipe: no progress bar, and a solved point draws no warning.
        if (k.status == 0) {
            EXPECT_EQ(r.err, "");
        }
    }
}
