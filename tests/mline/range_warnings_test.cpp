// The warnings of a run's limits as a user meets them: a dispersion model's range is never
// named at f = 0, where no dispersion model is used.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"

namespace {

program_result mline_run(std::vector<std::string> args) {
    return run_target_program(MLINE_BIN, {.args = std::move(args)});
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(MlineRangeWarnings, NoDispersionWarningAtZeroFrequencyOnAnyLineType) {
    // Each geometry is outside its dispersion model's range: at a frequency the warning
    // comes, at f = 0 it does not.
    struct line_case {
        std::vector<std::string> args;
        const char* model; // the dispersion model the warning names
    };
    const line_case cases[] = {
        {{"--line", "microstrip", "--h", "1.6mm", "--w", "0.01mm"}, "Kirschning-Jansen dispersion"},
        {{"--line", "coupled-microstrip", "--h", "1.6mm", "--w", "1mm", "--s", "0.5mm"},
         "Kirschning-Jansen coupled dispersion"},
        {{"--line", "cpw", "--h", "1.6mm", "--w", "10mm", "--g", "0.05mm"},
         "Frankel coplanar dispersion"},
        {{"--line", "gcpw", "--h", "1.6mm", "--w", "10mm", "--g", "0.05mm"},
         "Frankel coplanar dispersion"},
    };
    for (const line_case& c : cases) {
        const std::vector<std::string> base = joined({"analyze", "--er", "4.4"}, c.args);
        const program_result at_f = mline_run(joined(base, {"--f", "40GHz"}));
        EXPECT_NE(at_f.err.find(c.model), std::string::npos) << c.args[1] << ": " << at_f.err;
        const program_result at_zero = mline_run(joined(base, {"--f", "0"}));
        EXPECT_EQ(at_zero.exit_code(), 0) << at_zero.err;
        EXPECT_EQ(at_zero.err.find("dispersion"), std::string::npos)
            << c.args[1] << ": " << at_zero.err;
    }
}

TEST(MlineRangeWarnings, AWidthOrGapBelowTheMinimumFeatureIsWarnedOf) {
    struct feature_case {
        std::vector<std::string> args;
        std::vector<std::string> warned; // the options named; empty: no warning
    };
    const std::vector<std::string> pair = {
        "analyze", "--line", "coupled-microstrip", "--er", "4.4", "--h", "0.1mm", "--w", "40um",
        "--s",     "30um"};
    const feature_case cases[] = {
        // Synthesis: a 150 ohm gcpw on 1.6 mm wants a track of 28 um.
        {{"synthesize", "--line", "gcpw", "--er", "4.4", "--h", "1.6mm", "--g", "0.2mm", "--z0",
          "150"},
         {"--w 27.7567 um"}},
        {pair, {"--w 40 um", "--s 30 um"}},
        {joined(pair, {"--min-feature", "35um"}), {"--s 30 um"}},
        {joined(pair, {"--min-feature", "0"}), {}},
        {{"analyze", "--line", "cpw", "--er", "4.4", "--h", "1.6mm", "--w", "0.3mm", "--g", "2mil",
          "--min-feature", "3mil"},
         {"--g 50.8 um"}},
        // At the minimum is not below it.
        {{"analyze", "--er", "4.4", "--h", "1.6mm", "--w", "50um"}, {}},
    };
    for (const feature_case& c : cases) {
        const program_result r = mline_run(c.args);
        EXPECT_EQ(r.exit_code(), 0) << r.err;
        std::size_t warnings = 0;
        for (std::size_t at = r.err.find("smallest feature"); at != std::string::npos;
             at = r.err.find("smallest feature", at + 1))
            ++warnings;
        EXPECT_EQ(warnings, c.warned.size()) << r.err;
        for (const std::string& w : c.warned)
            EXPECT_NE(r.err.find(w + " is below the smallest feature --min-feature"),
                      std::string::npos)
                << w << ": " << r.err;
    }
    EXPECT_EQ(mline_run(joined(pair, {"--min-feature", "-1um"})).exit_code(), 2);
}
