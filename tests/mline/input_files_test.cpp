// Input files that are not regular files (a FIFO, a directory, a device) are refused at once,
// as a stackup and as the user's materials file, by every command that reads them: a FIFO
// with no writer used to block the run for good, and /dev/zero to fill the memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace {

struct refusal_case {
    std::vector<std::string> args;
    std::string file;   // the file refused
    std::string reason; // after "cannot read FILE: "
};

TEST(MlineInputFiles, ANonRegularFileIsRefusedAtOnceWithStatus2) {
    const scratch_dir d("mline_inputs");
    ASSERT_EQ(::mkfifo(d.path("stackup.toml").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(d.path("folder.toml").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(d.path("config").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(d.path("config/mline").c_str(), 0700), 0);
    const std::string materials = d.path("config/mline/materials.toml");
    ASSERT_EQ(::mkfifo(materials.c_str(), 0600), 0);
    // A regular file too large for a stackup (sparse: it takes no space).
    const int big = ::open(d.path("big.toml").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(big, 0);
    ASSERT_EQ(::ftruncate(big, 17 << 20), 0);
    ::close(big);
    const std::string fifo = "it is a FIFO, not a regular file";
    const refusal_case cases[] = {
        {{"analyze", "--stackup", d.path("stackup.toml")}, d.path("stackup.toml"), fifo},
        {{"analyze", "--stackup", d.path("folder.toml")},
         d.path("folder.toml"),
         "it is a directory"},
        {{"analyze", "--stackup", "/dev/zero"},
         "/dev/zero",
         "it is a character device, not a regular file"},
        {{"analyze", "--stackup", d.path("big.toml")},
         d.path("big.toml"),
         "larger than 16 MiB, too large for this input"},
        {{"materials"}, materials, fifo},
        {{"analyze", "--substrate", "FR-4", "--h", "1mm", "--w", "1mm"}, materials, fifo},
        {{"synthesize", "--substrate", "FR-4", "--h", "1mm", "--z0", "50"}, materials, fifo},
    };
    for (const refusal_case& c : cases) {
        program_options o{.env = {{"XDG_CONFIG_HOME", d.path("config")}}, .args = c.args};
        o.timeout_seconds = 10;
        const program_result r = run_target_program(MLINE_BIN, o);
        EXPECT_EQ(r.exit_code(), 2) << c.args[0] << " " << c.file;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "mline: cannot read " + c.file + ": " + c.reason + "\n");
    }
}

// A homogeneous broadside pair has two modes of one velocity: any two patterns are modes,
// and the pair is given as its even and odd patterns, (1, 1) and (1, -1).
TEST(MlineInputFiles, DegenerateModesOfAStackupAreTheEvenAndOddPair) {
    const scratch_dir d("mline_inputs");
    std::ofstream(d.path("broadside.toml")) << "[[layer]]\nthickness = \"0.3mm\"\ner = 4\n"
                                               "[[layer]]\nthickness = \"0.3mm\"\ner = 4\n"
                                               "[bottom_plane]\n[top_plane]\n"
                                               "[[conductor]]\nname = \"lo\"\nx = \"-0.1mm\"\n"
                                               "width = \"0.2mm\"\ny = \"0.25mm\"\n"
                                               "[[conductor]]\nname = \"hi\"\nx = \"-0.1mm\"\n"
                                               "width = \"0.2mm\"\ny = \"0.35mm\"\n";
    const program_result r = run_target_program(
        MLINE_BIN,
        {.args = {"analyze", "--stackup", d.path("broadside.toml"), "--format", "json"}});
    ASSERT_EQ(r.exit_code(), 0) << r.err;
    for (const char* pair :
         {"\"v_mode1_lo\":1,\"v_mode1_hi\":1,", "\"v_mode2_lo\":1,\"v_mode2_hi\":-1,"})
        EXPECT_NE(r.out.find(pair), std::string::npos) << pair << " in " << r.out;
    const auto value = [&](const std::string& key) {
        const std::size_t at = r.out.find("\"" + key + "\":");
        return at == std::string::npos ? NAN
                                       : std::strtod(r.out.c_str() + at + key.size() + 3, nullptr);
    };
    EXPECT_EQ(value("eeff_mode1"), value("eeff_mode2"));
    EXPECT_NEAR(value("eeff_mode1"), 4, 1e-12);
}

} // namespace
