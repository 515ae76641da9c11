// A stackup's goal-seek: the parameter it finds, set in the file and solved again, gives the
// target to the residual it reports, for a length (w, s, h) and a plain number (er_core),
// one goal and two; a target out of reach names the range it searched.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/mline/commands/stackup_synthesis.hpp"
#include "tools/mline/commands/stackup_values.hpp"

namespace {

using namespace mline;

const char* pair_text = "[parameters]\n"
                        "w = \"0.12mm\"\n"
                        "s = \"0.15mm\"\n"
                        "h = \"0.1mm\"\n"
                        "er_core = 4.2\n"
                        "[[layer]]\nthickness = \"h\"\ner = \"er_core\"\n"
                        "[bottom_plane]\n"
                        "[[conductor]]\nname = \"p\"\nx = \"-(s/2 + w)\"\nwidth = \"w\"\n"
                        "y = \"h\"\nthickness = \"35um\"\n"
                        "[[conductor]]\nname = \"n\"\nx = \"s/2\"\nwidth = \"w\"\ny = \"h\"\n"
                        "thickness = \"35um\"\n";

stackup_model model_of(const char* text) {
    auto m = parse_stackup(text, "f.toml");
    if (auto* e = std::get_if<parse_error>(&m)) ADD_FAILURE() << e->message;
    return std::get<stackup_model>(m);
}

// The goals' values analysed afresh at the solved parameters.
std::vector<double> analysed(const stackup_model& m, const solved_stackup& s,
                             const std::vector<stackup_goal>& goals) {
    const fields::cross_section cs = std::get<fields::cross_section>(m.cross_section_at(s.solved));
    const fields::field_solution solution(cs);
    const auto values = values_at(signal_names(cs), solution.at(0), 0, 0);
    std::vector<double> out;
    for (const stackup_goal& g : goals)
        out.push_back(achieved_value(*g.kind, values));
    return out;
}

TEST(StackupSynthesis, ASolvedParameterAnalysedGivesTheTarget) {
    if (!expressions_available()) GTEST_SKIP() << "this build has no muparser";
    const stackup_model m = model_of(pair_text);
    const auto index = [&](const char* name) { return *m.find_parameter(name); };
    const struct {
        std::vector<stackup_goal> goals;
    } cases[] = {
        {{{stackup_goal_of(input_id::zdiff), index("w"), 90}}},
        {{{stackup_goal_of(input_id::zdiff), index("s"), 100}}},
        {{{stackup_goal_of(input_id::z_odd), index("h"), 55}}},
        {{{stackup_goal_of(input_id::z_even), index("er_core"), 90}}},
        {{{stackup_goal_of(input_id::zdiff), index("w"), 95},
          {stackup_goal_of(input_id::z_even), index("h"), 120}}},
    };
    for (const auto& c : cases) {
        const solved_stackup s = solve_stackup(m, {}, c.goals, 0, {}, "f.toml");
        ASSERT_EQ(s.error, "") << c.goals.front().value;
        const std::vector<double> again = analysed(m, s, c.goals);
        for (std::size_t k = 0; k < c.goals.size(); ++k) {
            // The residual it reports is the analysis' own, and small beside the accuracy.
            EXPECT_EQ(again[k], s.achieved[k]) << c.goals[k].value;
            EXPECT_LT(std::fabs(s.achieved[k] - c.goals[k].value), 1e-3 * c.goals[k].value)
                << c.goals[k].value;
        }
        EXPECT_LT(s.solves, c.goals.size() == 1 ? 40 : 800);
    }
}

TEST(StackupSynthesis, ATargetOutOfReachNamesTheRangeSearched) {
    if (!expressions_available()) GTEST_SKIP() << "this build has no muparser";
    const stackup_model m = model_of(pair_text);
    const solved_stackup s = solve_stackup(
        m, {}, {{stackup_goal_of(input_id::zdiff), *m.find_parameter("s"), 1000}}, 0, {}, "f.toml");
    // The span it searched both ways from the file's 0.15mm, within a hundredth and 100 times.
    EXPECT_EQ(
        s.error.rfind("{zdiff} 1000 ohm is out of reach: s from 1.5e-06 to 0.015 m gives ", 0), 0u)
        << s.error;
    EXPECT_NE(s.error.find(" m gives "), std::string::npos) << s.error;
    EXPECT_FALSE(s.solution.has_value());
}

} // namespace
