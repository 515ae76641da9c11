// Tolerances over a stackup's parameters: the extremes equal those of the explicit sweep of
// the corners and the nominal; a Monte Carlo draw is the same for a seed on any thread count,
// its percentiles within the extremes of a monotone key; a limit sets the status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/mline/commands/stackup_command.hpp"

namespace {

using namespace mline;

const std::string example =
    std::string(MLINE_GOLDEN_DIR) + "/../../examples/diff_pair_parameters.toml";

struct run_result {
    std::string text;
    bool limits_broken = false;
    std::size_t failed_rows = 0;
};

run_result run(stackup_request q) {
    q.file = example;
    q.format = output_format::json;
    q.columns = {"z_diff_ohm", "z_common_ohm"};
    run_result r;
    output_sink sink(r.text);
    run_warnings warn;
    const auto failure = run_stackup(q, sink, warn, &r.limits_broken);
    sink.flush();
    EXPECT_FALSE(failure) << failure->message;
    r.failed_rows = warn.failed_rows();
    return r;
}

// Every value of the key in the JSON lines, in order.
std::vector<double> values_of(const std::string& json, const std::string& key) {
    std::vector<double> out;
    const std::string tag = "\"" + key + "\":";
    for (std::size_t at = json.find(tag); at != std::string::npos; at = json.find(tag, at + 1))
        out.push_back(std::strtod(json.c_str() + at + tag.size(), nullptr));
    return out;
}

#define SKIP_WITHOUT_EXPRESSIONS()                                                                 \
    if (!expressions_available()) GTEST_SKIP() << "this build has no muparser"

TEST(StackupTolerance, ExtremesAreThoseOfTheCornerSweep) {
    SKIP_WITHOUT_EXPRESSIONS();
    stackup_request box;
    box.tolerances = {"w=0.11mm:0.13mm", "h=0.09mm:0.105mm"};
    const std::string toleranced = run(box).text;
    stackup_request corners;
    corners.sets = {"w=0.11mm,0.13mm", "h=0.09mm,0.105mm"};
    const std::string swept = run(corners).text + run(stackup_request{}).text; // and the nominal
    for (const char* key : {"z_diff_ohm", "z_common_ohm"}) {
        const std::vector<double> all = values_of(swept, key);
        ASSERT_EQ(all.size(), 5u);
        EXPECT_EQ(values_of(toleranced, std::string(key) + "_min").at(0),
                  *std::min_element(all.begin(), all.end()))
            << key;
        EXPECT_EQ(values_of(toleranced, std::string(key) + "_max").at(0),
                  *std::max_element(all.begin(), all.end()))
            << key;
        EXPECT_EQ(values_of(toleranced, key).at(0), all.back()) << key; // the nominal
    }
}

TEST(StackupTolerance, MonteCarloIsReproducibleAndWithinTheExtremes) {
    SKIP_WITHOUT_EXPRESSIONS();
    for (sample_distribution d : {sample_distribution::uniform, sample_distribution::normal}) {
        stackup_request q;
        q.tolerances = {"w=+-10%", "s=+-10%"};
        q.monte_carlo = {40, 7, d};
        q.solver.threads = 1;
        const std::string one = run(q).text;
        q.solver.threads = 3;
        EXPECT_EQ(run(q).text, one);
        if (d != sample_distribution::uniform) continue; // normal samples reach past the box
        for (const char* key : {"z_diff_ohm", "z_common_ohm"}) {
            const std::string k = key;
            const double lo = values_of(one, k + "_lo").at(0), hi = values_of(one, k + "_hi").at(0);
            const double min = values_of(one, k + "_min").at(0),
                         max = values_of(one, k + "_max").at(0);
            EXPECT_LE(min, lo) << key;
            EXPECT_LE(lo, values_of(one, k + "_median").at(0)) << key;
            EXPECT_LE(values_of(one, k + "_median").at(0), hi) << key;
            EXPECT_LE(hi, max) << key;
        }
    }
}

TEST(StackupTolerance, ALimitBrokenSetsTheStatus) {
    SKIP_WITHOUT_EXPRESSIONS();
    stackup_request q;
    q.tolerances = {"w=+-10%"};
    q.limits = {"z_diff_ohm=90:120"};
    run_result kept = run(q);
    EXPECT_FALSE(kept.limits_broken);
    EXPECT_EQ(values_of(kept.text, "yield"), std::vector<double>{1});
    q.limits = {"z_diff_ohm=102:108"}; // the box spans 100.9 to 109.0
    run_result broken = run(q);
    EXPECT_TRUE(broken.limits_broken);
    EXPECT_EQ(values_of(broken.text, "yield"), std::vector<double>{0});
    // A limit without tolerances judges the nominal alone.
    q.tolerances.clear();
    q.limits = {"z_diff_ohm=:100"};
    EXPECT_TRUE(run(q).limits_broken);
}

} // namespace
