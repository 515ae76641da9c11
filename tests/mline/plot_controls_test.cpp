// The user's controls of a line plot: the title and the spans of the axes.
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "plot/png_render.hpp"
#include "plot/svg_plot.hpp"
#include "support/golden_files.hpp"
#include "support/run_program.hpp"
#include "tools/mline/plots/plot_controls.hpp"

TEST(PlotControls, ARangeIsLoColonHiWithLoBelowHi) {
    // The fields lo and hi are compared only when ok is true; the refused rows fill them with
    // zeros.
    struct range_case {
        const char* text;
        bool ok;
        double lo, hi;
    };
    // The refused rows cover reversed ends, equal ends, one number, three numbers, a word, a
    // missing end and an infinite end. A negative lower end such as -60 is accepted.
    const range_case cases[] = {
        {"40:80", true, 40, 80}, {"-60:0", true, -60, 0}, {"1e-3:2.5", true, 1e-3, 2.5},
        {"80:40", false, 0, 0},  {"5:5", false, 0, 0},    {"40", false, 0, 0},
        {"1:2:3", false, 0, 0},  {"a:2", false, 0, 0},    {":2", false, 0, 0},
        {"1:inf", false, 0, 0},
    };
    for (const range_case& c : cases) {
        const auto r = mline::read_range("--y-range", c.text);
        // The variant must hold the expected alternative before either branch calls std::get, so a
        // mismatch ends the test here.
        ASSERT_EQ(std::holds_alternative<mline::value_range>(r), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(std::get<mline::value_range>(r).lo, c.lo) << c.text;
            EXPECT_EQ(std::get<mline::value_range>(r).hi, c.hi) << c.text;
        } else {
            const mline::run_failure& f = std::get<mline::run_failure>(r);
            EXPECT_EQ(f.status, 2);
            // rfind with position 0 tests for a prefix: the message for 80:40 must begin with
            // "--y-range 80:40:", naming the option and the text as typed.
            EXPECT_EQ(f.message.rfind(std::string("--y-range ") + c.text + ":", 0), 0u)
                << f.message;
        }
    }
}

TEST(PlotControls, TheTitleAndTheSpansReplaceTheData) {
    mline::plot_data p;
    p.title = "Analysis of a microstrip line";
    p.x_label = "w [mm]";
    p.y_label[0] = "Z0 [ohm]";
    mline::plot_series s;
    s.name = "Z0";
    // The data spans 1 to 5 in x and 41 to 90 in y. Both spans set below lie inside it, so an axis
    // still fitted to the data would show other ticks.
    s.x = {1, 2, 3, 4, 5};
    s.y = {90, 70, 55, 48, 41};
    p.series.push_back(s);
    mline::plot_controls c;
    c.title = "Board A, layer 3";
    c.x = mline::value_range{2, 4};
    c.y = mline::value_range{50, 60};
    // Changes the plot data in place. The renderer is given p alone, so the controls must be
    // applied before it runs.
    mline::apply_plot_controls(c, p);
    const std::string svg = mline::render_svg_plot(p);
    // The angle brackets tie the search to the whole text of an element; later, >60< cannot match
    // a label such as 160.
    EXPECT_NE(svg.find(">Board A, layer 3<"), std::string::npos);
    EXPECT_EQ(svg.find("Analysis of"), std::string::npos);
    // The ticks are those of the spans asked for, not of the data's 41 to 90 ohm.
    EXPECT_NE(svg.find(">60<"), std::string::npos);
    EXPECT_EQ(svg.find(">90<"), std::string::npos);
    EXPECT_EQ(svg.find(">40<"), std::string::npos);
    // The upper end of the x span, 4, is labelled with one decimal.
    EXPECT_NE(svg.find(">4.0<"), std::string::npos);
    EXPECT_EQ(svg.find(">5<"), std::string::npos);
    EXPECT_EQ(svg.find(">1<"), std::string::npos);
}

TEST(PlotControls, APngHasTheSvgSizeAtTheDpiAsked) {
    // Whether PNG can be rendered is asked at run time, and without it the test is skipped with
    // the reason instead of failing.
    if (!mline::png_rendering_available()) GTEST_SKIP() << mline::png_unavailable_reason();
    const golden_work_folder work;
    // The SVG plot is 900 x 540 pixels of 1/96 inch.
    struct dpi_case {
        // Holds the option together with its value, so that an empty list leaves --dpi out and
        // exercises the default.
        std::vector<std::string> dpi;
        unsigned width, height;
    };
    // At 96 dpi the size is unchanged. At 300 dpi, 900 × 300/96 = 2812.5 gives 2813 and 540 ×
    // 300/96 = 1687.5 gives 1688. At the default, 540 × 150/96 = 843.75 gives 844.
    const dpi_case cases[] = {{{"--dpi", "96"}, 900, 540},
                              {{}, 1407, 844}, // 150 dpi: 900 × 150/96 = 1406.25, rounded up
                              {{"--dpi", "300"}, 2813, 1688}};
    for (const dpi_case& c : cases) {
        const std::string png = work.path() + "/plot.png";
        std::vector<std::string> args = {"analyze", "--er",      "4.4",    "--h", "1.6mm",
                                         "--w",     "1mm:3mm:3", "--plot", png};
        args.insert(args.end(), c.dpi.begin(), c.dpi.end());
        const program_result r = run_target_program(MLINE_BIN, {.args = args});
        ASSERT_EQ(r.exit_code(), 0) << r.err;
        std::ifstream in(png, std::ios::binary);
        // The first 24 bytes of a PNG reach just past the width at offset 16 and the height at
        // offset 20. The array starts as zeros, so a file that is too short fails the size checks
        // instead of comparing stray memory.
        unsigned char header[24] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        // PNG stores its numbers with the high byte first: 00 00 05 7F is 5 × 256 + 127 = 1407.
        // Each byte is widened to unsigned before the shift, since shifting a promoted int left by
        // 24 could run into its sign bit.
        const auto be = [&](int at) {
            return (unsigned{header[at]} << 24) | (unsigned{header[at + 1]} << 16) |
                   (unsigned{header[at + 2]} << 8) | unsigned{header[at + 3]};
        };
        // The empty check comes first because the default case has no element 1 to print.
        EXPECT_EQ(be(16), c.width) << (c.dpi.empty() ? "default" : c.dpi[1]);
        EXPECT_EQ(be(20), c.height);
    }
}

TEST(PlotControls, TheDefaultTitleNamesTheSubstrateAPresetGave) {
    const golden_work_folder work;
    const std::string svg_path = work.path() + "/plot.svg";
    // Neither --er nor a loss tangent is passed, so the 4.4 and 0.02 expected below have to come
    // from the preset.
    const program_result r = run_target_program(
        MLINE_BIN, {.args = {"analyze", "--substrate", "fr4", "--dielectric", "ds", "--h", "1.6mm",
                             "--w", "1mm:3mm:3", "--f", "1GHz", "--plot", svg_path}});
    ASSERT_EQ(r.exit_code(), 0) << r.err;
    std::ifstream in(svg_path);
    // Stream buffer iterators copy the file unchanged, white space included. The extra parentheses
    // around the first argument keep the line from being parsed as a function declaration.
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* part : {"\u03b5r 4.4", "tan\u00a0\u03b4 0.02", "fr-4",
                             "Djordjevic-Sarkar\u00a0dielectric", "h 1.6mm"})
        EXPECT_NE(svg.find(part), std::string::npos) << part;
}

TEST(PlotControls, TheDefaultTitleNamesTheModelsChosenAwayFromTheirDefaults) {
    const golden_work_folder work;
    const std::string svg_path = work.path() + "/plot.svg";
    // Sets the solver, the roughness and the conductor loss model in one run, so the title has to
    // name the three together. The Huray roughness comes with its own radius and ratio.
    const program_result r = run_target_program(MLINE_BIN, {.args = {"analyze",
                                                                     "--er",
                                                                     "4.4",
                                                                     "--h",
                                                                     "1.6mm",
                                                                     "--w",
                                                                     "3mm",
                                                                     "--t",
                                                                     "35um",
                                                                     "--f",
                                                                     "1GHz:10GHz:3",
                                                                     "--solver",
                                                                     "field",
                                                                     "--roughness",
                                                                     "huray",
                                                                     "--huray-radius",
                                                                     "0.5um",
                                                                     "--huray-ratio",
                                                                     "2",
                                                                     "--conductor-loss",
                                                                     "hammerstad",
                                                                     "--plot",
                                                                     svg_path,
                                                                     "--y",
                                                                     "z0_ohm"}});
    ASSERT_EQ(r.exit_code(), 0) << r.err;
    std::ifstream in(svg_path);
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The names of the models are held together by no-break spaces, while the radius appears as
    // option name, plain space and typed value.
    for (const char* part : {"Huray\u00a0roughness", "Hammerstad-Bekkadal\u00a0conductor\u00a0loss",
                             "field\u00a0solver", "huray-radius 0.5um"})
        EXPECT_NE(svg.find(part), std::string::npos) << part;
}

TEST(PlotControls, SparamsYChoosesTheCurves) {
    const golden_work_folder work;
    const std::string svg_path = work.path() + "/s.svg";
    // One run of sparams: the extra words that describe the line, the value for --y, and the curve
    // names that must and must not appear in the picture.
    struct trace_case {
        std::vector<std::string> line;
        const char* y;
        std::vector<std::string> drawn, left_out;
    };
    // Differs from pair below only by --mixed-mode, so the two show what that switch makes
    // available to --y.
    const std::vector<std::string> mixed = {"--line", "coupled-microstrip", "--s", "0.2mm",
                                            "--mixed-mode"};
    const std::vector<std::string> pair = {"--line", "coupled-microstrip", "--s", "0.2mm"};
    // The second row spells Sdd11 with a capital and the others use small letters: --y takes both.
    // The last row adds no line options, so it draws the single line that sparams assumes.
    const trace_case cases[] = {
        {mixed, "sdd21", {"|Sdd21|"}, {"|Sdd11|"}},
        {mixed, "Sdd11,sdd21", {"|Sdd11|", "|Sdd21|"}, {}},
        {mixed, "scc21,sdd21", {"|Scc21|", "|Sdd21|"}, {"|Sdd11|", "|Scc11|"}},
        // A pair's single-ended curves, with or without --mixed-mode (the plot drew nothing
        // for s21 of a pair's four-port file).
        {pair, "s21", {"|S21|"}, {"|Sdd21|", "|S11|"}},
        {pair, "s31,s41", {"|S31|", "|S41|"}, {"|S21|", "|Sdd21|"}},
        {{}, "s11", {"|S11|"}, {"|S21|"}},
    };
    for (const trace_case& c : cases) {
        // The runs share one output path, so each picture replaces the one before. The exit status
        // is asserted before the file is read, so that a failed run is not judged by an earlier
        // picture.
        std::vector<std::string> args = {"sparams",
                                         "--er",
                                         "4.4",
                                         "--h",
                                         "0.2mm",
                                         "--w",
                                         "0.3mm",
                                         "--len",
                                         "5cm",
                                         "--f",
                                         "1GHz:10GHz:5",
                                         "--plot",
                                         svg_path,
                                         "--y",
                                         c.y,
                                         "-o",
                                         work.path() + "/s.snp"};
        args.insert(args.end(), c.line.begin(), c.line.end());
        const program_result r = run_target_program(MLINE_BIN, {.args = args});
        ASSERT_EQ(r.exit_code(), 0) << r.err;
        std::ifstream in(svg_path);
        const std::string svg((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        // A drawn curve must have its name at the start of an element's text, hence the bracket in
        // front.
        for (const std::string& d : c.drawn)
            EXPECT_NE(svg.find(">" + d), std::string::npos) << c.y << ": " << d;
        // Searched without the bracket, so the name may not occur anywhere in the picture. The
        // bars keep the names apart: |S21| is not found inside |Sdd21|.
        for (const std::string& d : c.left_out)
            EXPECT_EQ(svg.find(d), std::string::npos) << c.y << ": " << d;
    }
    // A single line has no differential curve.
    const program_result bad = run_target_program(
        MLINE_BIN,
        {.args = {"sparams", "--er", "4.4", "--h", "0.2mm", "--w", "0.3mm", "--len", "5cm", "--f",
                  "1GHz", "--plot", svg_path, "--y", "sdd21", "-o", work.path() + "/s.s2p"}});
    EXPECT_EQ(bad.exit_code(), 2);
    // The whole of the error output is compared: one line that repeats the refused value and lists
    // the curves a single line offers.
    EXPECT_EQ(bad.err, "mline: --y sdd21: sparams draws s11 and s21\n");
    // A symmetric pair's mode conversion is zero: there is no curve to draw.
    const program_result cross =
        run_target_program(MLINE_BIN, {.args = {"sparams", "--line", "coupled-microstrip",
                                                "--er",    "4.4",    "--h",
                                                "0.2mm",   "--w",    "0.3mm",
                                                "--s",     "0.2mm",  "--len",
                                                "5cm",     "--f",    "1GHz",
                                                "--plot",  svg_path, "--y",
                                                "sdc21",   "-o",     work.path() + "/s.s4p"}});
    // Refused with the same status as an unknown curve, although sdc21 is a proper name for a
    // pair; the message gives the reason instead of a list of choices.
    EXPECT_EQ(cross.exit_code(), 2);
    EXPECT_EQ(cross.err, "mline: --y sdc21: a symmetric pair converts no mode, so its Sdc and "
                         "Scd are zero\n");
}
