// The user's controls of a line plot: the title and the spans of the axes.
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "plot/svg_plot.hpp"
#include "tools/mline/plots/plot_controls.hpp"

TEST(PlotControls, ARangeIsLoColonHiWithLoBelowHi) {
    struct range_case {
        const char* text;
        bool ok;
        double lo, hi;
    };
    const range_case cases[] = {
        {"40:80", true, 40, 80}, {"-60:0", true, -60, 0}, {"1e-3:2.5", true, 1e-3, 2.5},
        {"80:40", false, 0, 0},  {"5:5", false, 0, 0},    {"40", false, 0, 0},
        {"1:2:3", false, 0, 0},  {"a:2", false, 0, 0},    {":2", false, 0, 0},
        {"1:inf", false, 0, 0},
    };
    for (const range_case& c : cases) {
        const auto r = mline::read_range("--y-range", c.text);
        ASSERT_EQ(std::holds_alternative<mline::value_range>(r), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(std::get<mline::value_range>(r).lo, c.lo) << c.text;
            EXPECT_EQ(std::get<mline::value_range>(r).hi, c.hi) << c.text;
        } else {
            const mline::run_failure& f = std::get<mline::run_failure>(r);
            EXPECT_EQ(f.status, 2);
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
    s.x = {1, 2, 3, 4, 5};
    s.y = {90, 70, 55, 48, 41};
    p.series.push_back(s);
    mline::plot_controls c;
    c.title = "Board A, layer 3";
    c.x = mline::value_range{2, 4};
    c.y = mline::value_range{50, 60};
    mline::apply_plot_controls(c, p);
    const std::string svg = mline::render_svg_plot(p);
    EXPECT_NE(svg.find(">Board A, layer 3<"), std::string::npos);
    EXPECT_EQ(svg.find("Analysis of"), std::string::npos);
    // The ticks are those of the spans asked for, not of the data's 41 to 90 ohm.
    EXPECT_NE(svg.find(">60<"), std::string::npos);
    EXPECT_EQ(svg.find(">90<"), std::string::npos);
    EXPECT_EQ(svg.find(">40<"), std::string::npos);
    EXPECT_NE(svg.find(">4.0<"), std::string::npos);
    EXPECT_EQ(svg.find(">5<"), std::string::npos);
    EXPECT_EQ(svg.find(">1<"), std::string::npos);
}
