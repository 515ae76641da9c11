// --picture: the cross-section with its field, as a picture a browser shows; rendered here by
// rsvg-convert to check that it is a well-formed SVG that draws something.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace {

program_result run_mline(std::vector<std::string> args) {
    // A field solve takes seconds under the emulator: the limit only catches a hang.
    return run_target_program(MLINE_BIN, {.args = std::move(args), .timeout_seconds = 300});
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FieldPicture, DrawsTheCrossSectionWithItsFieldAndRenders) {
    const scratch_dir dir("mline_picture");
    const std::string svg = dir.path("pair.svg"), png = dir.path("pair.png");
    const std::string source = MLINE_GOLDEN_DIR "/../..";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"analyze", "--stackup",
                                   source + "/examples/diff_pair_guard_traces.toml", "--f", "1GHz",
                                   "--picture", svg},
          {"analyze", "--line", "gcpw", "--er", "3", "--h", "0.25mm", "--w", "0.5mm", "--g",
           "0.2mm", "--t", "35um", "--solver", "field", "--mask-t", "20um", "--picture", svg}}) {
        const program_result r = run_mline(args);
        ASSERT_EQ(r.exit_code(), 0) << r.err;
        const std::string text = slurp(svg);
        // Layers labelled, conductors drawn, field colour and equipotential lines.
        EXPECT_NE(text.find("er "), std::string::npos);
        EXPECT_NE(text.find("<polygon"), std::string::npos);
        EXPECT_NE(text.find("fill=\"#"), std::string::npos);
        EXPECT_NE(text.find("stroke=\"white\""), std::string::npos);
        ASSERT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + svg + "'").c_str()), 0);
        const std::string picture = slurp(png);
        ASSERT_GT(picture.size(), 24u);
        EXPECT_EQ(picture.substr(1, 3), "PNG");
        EXPECT_GT(picture.size(), 20000u); // a field, not a blank page
    }
}

TEST(FieldPicture, NeedsTheFieldSolver) {
    const scratch_dir dir("mline_picture");
    const program_result r = run_mline(
        {"analyze", "--er", "4.4", "--h", "1.6mm", "--w", "3mm", "--picture", dir.path("x.svg")});
    EXPECT_EQ(r.exit_code(), 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "mline: --picture: needs --solver field or --stackup\n");
}

} // namespace
