// The plots as pictures: rendered to pixels and looked at. Curves inside their frame, the
// legend beside it and clear of them, a right axis only for a second unit, minor ticks on a
// log axis, a title that wraps inside the picture, a Smith chart's grid where the circles
// are; and a fixed set of plots that must render like their reference pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <numbers>
#include <sstream>
#include <unistd.h>

#include "plot/plot_axis.hpp"
#include "plot/png_render.hpp"
#include "plot/smith_chart.hpp"
#include "plot/svg_plot.hpp"
#include "support/golden_files.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

#ifdef MLINE_TEST_PNG
#include "mline/rendered_picture.hpp"
#endif

namespace {

using namespace mline;

[[maybe_unused]] std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

program_result mline_run(std::vector<std::string> args) {
    return run_target_program(MLINE_BIN, {.args = std::move(args)});
}

// Three curves of Z0 on the left and three of a loss on the right, one rising to the top
// right corner of the frame, where a legend inside the frame would sit.
[[maybe_unused]] plot_data family_on_two_axes() {
    plot_data p;
    p.title = "Family of curves on two axes";
    p.x_label = "f [GHz]";
    p.x_log = true;
    p.y_label[0] = "Z0 [ohm]";
    p.y_label[1] = "cond. loss [dB/m]";
    for (int v = 0; v < 3; ++v) {
        plot_series z{"Z0, w = " + std::to_string(v + 1) + " mm", {}, {}, 0, v, 0};
        plot_series a{"loss, w = " + std::to_string(v + 1) + " mm", {}, {}, 1, v, 1};
        for (int i = 0; i <= 60; ++i) {
            const double f = 0.1 * std::pow(400.0, i / 60.0);
            z.x.push_back(f);
            z.y.push_back(40 + 20 * v + 50 * (i / 60.0) * (i / 60.0) * (v == 0 ? 2 : 1));
            a.x.push_back(f);
            a.y.push_back((3 - v) * std::sqrt(f) / std::sqrt(40.0));
        }
        p.series.push_back(z);
        p.series.push_back(a);
    }
    return p;
}

TEST(PlotAxis, LogAxisHasDecadeLabelsAndMinorTicks) {
    const axis_ticks t = ticks_of(fit_axis(0.1, 40, true, false));
    ASSERT_EQ(t.labels.size(), 3u);
    EXPECT_EQ(t.labels[0].text, "0.1");
    EXPECT_EQ(t.labels[1].text, "1");
    EXPECT_EQ(t.labels[2].text, "10");
    EXPECT_EQ(t.minor.size(), 8u + 8u + 3u); // 0.2…0.9, 2…9, 20…40
    // A wide span: decades as powers of ten, every second one labelled.
    const axis_ticks wide = ticks_of(fit_axis(1e6, 1e12, true, false));
    ASSERT_EQ(wide.labels.size(), 4u);
    EXPECT_EQ(wide.labels[0].text, "10");
    EXPECT_EQ(wide.labels[0].exponent, "6");
    EXPECT_EQ(wide.labels[3].exponent, "12");
    // Less than a decade: linear ticks.
    const axis_ticks narrow = ticks_of(fit_axis(2, 5, true, false));
    EXPECT_GE(narrow.major.size(), 3u);
    // A linear value axis rounds out to whole steps and labels with the step's decimals.
    const axis_span y = fit_axis(49.93, 50.41, false, true);
    EXPECT_DOUBLE_EQ(y.lo, 49.9);
    EXPECT_DOUBLE_EQ(y.hi, 50.5);
    EXPECT_EQ(ticks_of(y).labels.front().text, "49.9");
}

#ifdef MLINE_TEST_PNG

constexpr double scale = 2;

struct pixel_box {
    int x0, y0, x1, y1; // inclusive
    bool holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

pixel_box box_of(const pixel_rect& r, double slack) {
    return {static_cast<int>(std::floor((r.x - slack) * scale)),
            static_cast<int>(std::floor((r.y - slack) * scale)),
            static_cast<int>(std::ceil((r.x + r.w + slack) * scale)),
            static_cast<int>(std::ceil((r.y + r.h + slack) * scale))};
}

int count_in(const picture& p, const pixel_box& b, auto&& is) {
    int n = 0;
    for (int y = std::max(0, b.y0); y <= std::min(p.height - 1, b.y1); ++y)
        for (int x = std::max(0, b.x0); x <= std::min(p.width - 1, b.x1); ++x)
            n += is(p.at(x, y));
    return n;
}

TEST(PlotPicture, CurvesStayInTheFrameAndTheLegendBesideItClearOfThem) {
    const plot_data plot = family_on_two_axes();
    const plot_layout l = layout_plot(plot);
    const picture pic = render_svg(render_svg_plot(plot), scale);
    ASSERT_EQ(pic.width, static_cast<int>(l.width * scale));

    // The legend lies wholly outside the frame.
    const pixel_box frame = box_of(l.frame, 2), legend = box_of(l.legend, 1);
    EXPECT_TRUE(legend.x0 > frame.x1 || legend.y0 > frame.y1) << "legend over the plot area";
    // Only the legend's swatches share the curves' colours outside the frame.
    const pixel_box swatches = {legend.x0, legend.y0, legend.x0 + static_cast<int>(44 * scale),
                                legend.y1};
    for (int k = 0; k < 3; ++k) {
        const rgb c = rgb_of(plot_colour(k));
        const auto is_curve = [&](rgb p) { return near(p, c, 36); };
        EXPECT_GT(count_in(pic, frame, is_curve), 400) << "curve colour " << k;
        EXPECT_GT(count_in(pic, swatches, is_curve), 20) << "legend swatch " << k;
        int stray = 0;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
                if (!frame.holds(x, y) && !swatches.holds(x, y) && is_curve(pic.at(x, y))) ++stray;
        EXPECT_EQ(stray, 0) << "curve colour " << k << " outside the frame and the swatches";
    }
    // The legend has its box.
    EXPECT_GT(count_in(pic, {legend.x0, legend.y0, legend.x1, legend.y0 + 2},
                       [](rgb p) {
                           return near(p, {136, 136, 136}, 40);
                       }),
              static_cast<int>(l.legend.w * scale / 2));
    // The right axis: tick labels between the frame and the legend.
    const pixel_box right_axis = {frame.x1 + 4, frame.y0, legend.x0 - 4, frame.y1};
    EXPECT_GT(count_in(pic, right_axis, dark), 200);

    // One unit: no right axis, nothing drawn between the frame and the legend.
    plot_data one = plot;
    one.y_label[1].clear();
    for (plot_series& s : one.series)
        s.axis = 0;
    const plot_layout l1 = layout_plot(one);
    EXPECT_FALSE(l1.right_axis);
    const picture pic1 = render_svg(render_svg_plot(one), scale);
    const pixel_box f1 = box_of(l1.frame, 2), g1 = box_of(l1.legend, 2);
    EXPECT_EQ(count_in(pic1, {f1.x1 + 2, f1.y0, g1.x0 - 2, f1.y1}, dark), 0);
}

TEST(PlotPicture, LogAxisDrawsEveryTickAndLabelsTheDecades) {
    const plot_data plot = family_on_two_axes();
    const plot_layout l = layout_plot(plot);
    const picture pic = render_svg(render_svg_plot(plot), scale);
    const axis_ticks t = ticks_of(fit_axis(0.1, 40, true, false));
    // Just below the frame every tick, major or minor, crosses this row once.
    const int row = static_cast<int>((l.frame.y + l.frame.h + 2) * scale);
    int runs = 0;
    bool in_run = false;
    for (int x = static_cast<int>(l.frame.x * scale) - 2;
         x <= static_cast<int>((l.frame.x + l.frame.w) * scale) + 2; ++x) {
        const bool d = dark(pic.at(x, row));
        runs += d && !in_run;
        in_run = d;
    }
    EXPECT_EQ(runs, static_cast<int>(t.major.size() + t.minor.size()));
    // The labels under the major ticks.
    const int label_row0 = static_cast<int>((l.frame.y + l.frame.h + 8) * scale);
    for (double v : t.major) {
        const int x = static_cast<int>(
            (l.frame.x + (std::log10(v) + 1) / std::log10(400.0) * l.frame.w) * scale);
        EXPECT_GT(count_in(pic, {x - 12, label_row0, x + 12, label_row0 + 30}, dark), 10)
            << "label of " << v;
    }
}

TEST(PlotPicture, LongTitleWrapsInsideThePicture) {
    plot_data plot = family_on_two_axes();
    plot.title = "Analysis of a microstrip line: er 4.4, h 1.6mm, t 35um, tand 0.02, rho "
                 "1.72e-8ohm*m, rough 0.4um, len 100mm, copper, with a title long enough that "
                 "it cannot stand on one line of the picture (KJ dispersion)";
    const plot_layout l = layout_plot(plot);
    ASSERT_GE(l.title_lines.size(), 2u);
    const picture pic = render_svg(render_svg_plot(plot), scale);
    const int margin = static_cast<int>(10 * scale);
    for (std::size_t i = 0; i < l.title_lines.size(); ++i) {
        const int y0 = static_cast<int>((16 + 20 * i) * scale),
                  y1 = static_cast<int>((16 + 20 * (i + 1)) * scale);
        EXPECT_GT(count_in(pic, {margin, y0, pic.width - 1 - margin, y1}, dark), 100) << i;
        EXPECT_EQ(count_in(pic, {0, y0, margin - 1, y1}, dark) +
                      count_in(pic, {pic.width - margin, y0, pic.width - 1, y1}, dark),
                  0)
            << "title line " << i << " runs off the picture";
    }
    // The frame starts below the title.
    EXPECT_GT(l.frame.y, 16 + 20.0 * static_cast<double>(l.title_lines.size()));
}

TEST(SmithPicture, GridCirclesWhereTheyBelongAndTheTraceInsideTheChart) {
    smith_data c;
    c.title = "Smith chart";
    c.name = "S11";
    for (int i = 0; i <= 100; ++i) {
        c.f_hz.push_back(1e9 * (1 + i));
        c.gamma.push_back(std::polar(0.8, -i * 0.1));
    }
    const smith_layout l = layout_smith(c);
    const picture pic = render_svg(render_smith_chart(c), scale);
    const auto pixel_of = [&](std::complex<double> z) {
        const std::complex<double> g = (z - 1.0) / (z + 1.0);
        return std::pair{static_cast<int>((l.cx + g.real() * l.radius) * scale),
                         static_cast<int>((l.cy - g.imag() * l.radius) * scale)};
    };
    const auto ink_near = [&](std::complex<double> z) {
        const auto [x, y] = pixel_of(z);
        return count_in(pic, {x - 2, y - 2, x + 2, y + 2}, [](rgb p) { return p.r < 235; }) > 0;
    };
    for (double v : {0.2, 0.5, 1.0, 2.0, 5.0}) {
        EXPECT_TRUE(ink_near({v, 0.35})) << "circle r = " << v;
        EXPECT_TRUE(ink_near({0.35, v})) << "arc x = " << v;
        EXPECT_TRUE(ink_near({0.35, -v})) << "arc x = -" << v;
    }
    EXPECT_FALSE(ink_near({0.35, 0.35})) << "between the grid lines";
    // The trace: present, and its colour nowhere outside the unit circle but the legend.
    const rgb trace = rgb_of(plot_colour(0));
    const pixel_box legend = box_of(l.legend, 1);
    int inside = 0, outside = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            if (!near(pic.at(x, y), trace, 36)) continue;
            const double dx = x / scale - l.cx, dy = y / scale - l.cy;
            if (std::hypot(dx, dy) <= l.radius * 0.8 + 8)
                ++inside;
            else if (!legend.holds(x, y))
                ++outside;
        }
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(legend.x0 > static_cast<int>((l.cx + l.radius) * scale)) << "legend on the chart";
}

// mline writes PNG for a name in .png, SVG for .svg, and refuses any other name.
TEST(MlinePlotFile, KindFollowsTheName) {
    scratch_dir d;
    const std::vector<std::string> run = {"analyze", "--er",    "4.4", "--h",          "1.6mm",
                                          "--w",     "1mm,3mm", "--f", "1GHz:20GHz:20"};
    auto with_plot = [&](const std::string& name) {
        std::vector<std::string> a = run;
        a.insert(a.end(), {"--plot", d.path(name)});
        return mline_run(a);
    };
    program_result r = with_plot("z0.png");
    ASSERT_EQ(r.exit_code(), 0) << r.err;
    const picture png = read_png(d.path("z0.png"));
    // 900 x 540 SVG pixels of 1/96 inch at the default 150 dpi.
    EXPECT_EQ(png.width, 1407);
    EXPECT_EQ(png.height, 844);
    int curve = 0;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            curve += near(png.at(x, y), rgb_of(plot_colour(1)), 36);
    EXPECT_GT(curve, 1000);

    r = with_plot("z0.SVG");
    ASSERT_EQ(r.exit_code(), 0) << r.err;
    EXPECT_EQ(slurp(d.path("z0.SVG")).rfind("<?xml", 0), 0u);

    r = with_plot("z0.pdf");
    EXPECT_EQ(r.exit_code(), 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(".svg or .png"), std::string::npos) << r.err;
    EXPECT_NE(::access(d.path("z0.pdf").c_str(), F_OK), 0);

    r = mline_run({"sparams", "--er", "4.4", "--h", "1.6mm", "--w", "1mm", "--len", "50mm", "--f",
                   "0.1GHz:10GHz:50", "--plot", d.path("s.png"), "--smith", d.path("smith.svg"),
                   "-o", d.path("line.s2p")});
    ASSERT_EQ(r.exit_code(), 0) << r.err;
    EXPECT_GT(read_png(d.path("s.png")).width, 0);
    EXPECT_NE(slurp(d.path("smith.svg")).find("clipPath"), std::string::npos);

    // A pair's plots show its differential two-port, normalised to 2 Zr.
    r = mline_run({"sparams",
                   "--line",
                   "coupled-microstrip",
                   "--er",
                   "4.4",
                   "--h",
                   "1.6mm",
                   "--w",
                   "1mm",
                   "--s",
                   "0.2mm",
                   "--len",
                   "50mm",
                   "--f",
                   "0.1GHz:5GHz:20",
                   "--plot",
                   d.path("sdd.svg"),
                   "--smith",
                   d.path("sdd_smith.svg"),
                   "-o",
                   d.path("pair.s4p")});
    ASSERT_EQ(r.exit_code(), 0) << r.err;
    EXPECT_NE(slurp(d.path("sdd.svg")).find("|Sdd21|"), std::string::npos);
    EXPECT_NE(slurp(d.path("sdd_smith.svg")).find("normalised to 100 ohm"), std::string::npos);
}

// The fixed plots in tests/mline/plots: NAME.args is a command line (one argument a line,
// @OUT@ the plot file), NAME.svg the picture it drew when it was last reviewed. The new
// picture must render like the reference: the text of the SVG may differ (a coordinate
// rounded otherwise), the pixels may not, beyond antialiasing.
// MLINE_GOLDEN_UPDATE=1 rewrites the references; look at them before committing.
class ReferencePlot : public ::testing::TestWithParam<std::string> {};

std::vector<std::string> reference_plots() {
    return golden_case_names(MLINE_GOLDEN_DIR "/plots", {".args"});
}

TEST_P(ReferencePlot, RendersLikeItsReference) {
    const std::string base = std::string(MLINE_GOLDEN_DIR) + "/plots/" + GetParam();
    scratch_dir d;
    const std::string out = d.path("plot.svg");
    std::vector<std::string> args;
    std::istringstream lines(slurp(base + ".args"));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') args.push_back(line == "@OUT@" ? out : line);
    args.insert(args.end(), {"-o", d.path("table")});
    const program_result r = mline_run(args);
    ASSERT_EQ(r.exit_code(), 0) << r.err;
    const std::string svg = slurp(out);
    if (golden_rewrite_requested("MLINE_GOLDEN_UPDATE")) {
        EXPECT_TRUE(rewrite_golden_file(base + ".svg", svg));
        return;
    }
    const picture got = render_svg(svg, 1), want = render_svg(slurp(base + ".svg"), 1);
    ASSERT_GT(want.width, 0) << "no reference picture " << base << ".svg";
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    int differing = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
            differing += !near(got.at(x, y), want.at(x, y), 64);
    EXPECT_LE(differing, got.width * got.height / 500) << differing << " pixels differ";
}

INSTANTIATE_TEST_SUITE_P(Mline, ReferencePlot, ::testing::ValuesIn(reference_plots()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

#else

// A build without PNG rendering says so, and names itself, before it writes anything.
TEST(MlinePlotFile, PngInABuildWithoutItIsAnErrorNamingTheBuild) {
    scratch_dir d;
    const program_result r = mline_run(
        {"analyze", "--er", "4.4", "--h", "1.6mm", "--w", "1mm,3mm", "--plot", d.path("z0.png")});
    EXPECT_EQ(r.exit_code(), 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("MICROSTRIP_PNG=OFF"), std::string::npos) << r.err;
    EXPECT_NE(::access(d.path("z0.png").c_str(), F_OK), 0);
    EXPECT_FALSE(png_rendering_available());
}

#endif

} // namespace
