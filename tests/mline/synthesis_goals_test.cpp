// Synthesis over a solver: each goal on a coupled stripline of zero thickness, whose even
// and odd impedances Cohn gives exactly in elliptic integrals, so that a solved geometry can
// be checked by an independent evaluation; and the plans that each set of targets makes.
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "engine/synthesis_goals.hpp"

using namespace mline;

namespace {

// K(k) by the arithmetic-geometric mean of 1 and k'.
double elliptic_k(double k) {
    // The arithmetic mean a and the geometric mean b close in on one limit, and K is pi/2 over it.
    // b starts at k' written as a product, which keeps its digits when k is near 1. The tolerance
    // is finer than a double's spacing, so rounding may hold a and b one step apart; the cap of 60
    // passes then ends the loop. At k = 0 both start at 1 and the result is pi/2.
    double a = 1, b = std::sqrt((1 - k) * (1 + k));
    for (int i = 0; i < 60 && std::fabs(a - b) > 1e-16 * a; ++i) {
        const double m = (a + b) / 2;
        b = std::sqrt(a * b);
        a = m;
    }
    return std::numbers::pi / (2 * a);
}

// Cohn (1955): the even and odd impedances of two thin strips centred between planes b
// apart. The tanh and coth products give k and k' without cancellation.
double cohn_impedance(double er, double k) {
    // The impedance falls as k rises, since K(k') shrinks while K(k) grows. At k = 1/sqrt(2) the
    // two integrals are equal and, for er = 4.2, the result is 94.25 / 2.049 = 46.0 ohm.
    return 30 * std::numbers::pi / std::sqrt(er) * elliptic_k(std::sqrt((1 - k) * (1 + k))) /
           elliptic_k(k);
}

class cohn_pair final : public lines::line_solver {
  public:
    explicit cohn_pair(const lines::line_section& s) : s_(s) {}
    lines::line_result at(double) const override {
        // b is the spacing of the planes, 1 mm for the tests' two spacings of 0.5 mm. With w = s =
        // 0.2 mm, x is 0.314 and y is 0.628, so k is 0.304 * 0.557 = 0.169 for the even mode and
        // 0.304 / 0.557 = 0.546 for the odd one. A gap above zero makes y exceed x, which keeps
        // the odd k below 1, and the smaller even k makes ze the higher impedance.
        const double b = s_.h_m + s_.h_above_m;
        const double x = std::numbers::pi * s_.w_m / (2 * b);
        const double y = std::numbers::pi * (s_.w_m + s_.s_m) / (2 * b);
        lines::line_result r;
        r.mode_count = 2;
        const double ze = cohn_impedance(s_.er, std::tanh(x) * std::tanh(y));
        const double zo = cohn_impedance(s_.er, std::tanh(x) / std::tanh(y));
        r.modes[0] = {ze, s_.er, ze, s_.er, 0, 0};
        r.modes[1] = {zo, s_.er, zo, s_.er, 0, 0};
        return r;
    }
    std::vector<lines::range_note> out_of_range(double) const override { return {}; }

  private:
    lines::line_section s_;
};

std::unique_ptr<lines::line_solver> make_cohn_pair(const lines::line_section& s,
                                                   const lines::model_options&) {
    return std::make_unique<cohn_pair>(s);
}

const line_type_entry cohn_entry{.type = lines::line_type::coupled_stripline,
                                 .name = "coupled-stripline",
                                 .title = "coupled stripline",
                                 .takes = set_of(input_id::s, input_id::h_above),
                                 .needs = set_of(input_id::s),
                                 .rules = {},
                                 .closed = make_cohn_pair,
                                 .field = nullptr,
                                 .coupled = true,
                                 .buried = true};

struct pair_case {
    const char* what;
    synthesis_plan plan;
    double w_m, s_m; // the given one (the solved one is ignored)
    input_id target1;
    double value1;
    // input_id::count means that the case has a single target; value2 is then unused, and count
    // must not index the point.
    input_id target2;
    double value2;
};

// Works out a target's value from the two mode impedances, apart from the engine's own residuals.
// For a 50 ohm, 10 dB coupler ze is 69.37 and zo is 36.04: sqrt(ze * zo) is 50, and (ze - zo) /
// (ze + zo) is 0.316, which is 10 dB. The coupling needs ze above zo, or the logarithm has no
// finite value.
double achieved(input_id target, const lines::line_result& r) {
    const double ze = r.modes[0].z0_ohm, zo = r.modes[1].z0_ohm;
    switch (target) {
    case input_id::zdiff:
        return 2 * zo;
    case input_id::z_even:
        return ze;
    case input_id::z_odd:
        return zo;
    case input_id::z0:
        return std::sqrt(ze * zo);
    default: // the coupling in dB, as a positive number
        return -20 * std::log10((ze - zo) / (ze + zo));
    }
}

} // namespace

// The targets go into the point, solve_point searches from the start section, and the section it
// returns is analysed again by a cohn_pair built here. The search and the check share one formula,
// so a miss points to the search or its plan.
TEST(SynthesisGoals, EachGoalMeetsItsTargetsOnAnExactPair) {
    const synthesis_context c{&cohn_entry, solver_kind::closed, {}};
    const pair_case cases[] = {
        {"zdiff, width solved", make_plan({input_id::zdiff}, {input_id::w}), 0, 0.2e-3,
         input_id::zdiff, 100, input_id::count, 0},
        {"zdiff, gap solved", make_plan({input_id::zdiff}, {input_id::s}), 0.15e-3, 0,
         input_id::zdiff, 90, input_id::count, 0},
        {"even and odd", make_plan({input_id::z_even, input_id::z_odd}, {input_id::w, input_id::s}),
         0, 0, input_id::z_even, 65, input_id::z_odd, 38},
        {"10 dB coupler", make_plan({input_id::coupling, input_id::z0}, {input_id::w, input_id::s}),
         0, 0, input_id::z0, 50, input_id::coupling, 10},
    };
    for (const pair_case& k : cases) {
        input_point p{};
        p[static_cast<std::size_t>(k.target1)] = k.value1;
        if (k.target2 != input_id::count) p[static_cast<std::size_t>(k.target2)] = k.value2;
        lines::line_section start;
        start.type = lines::line_type::coupled_stripline;
        start.er = 4.2;
        start.h_m = start.h_above_m = 0.5e-3;
        start.w_m = k.w_m;
        start.s_m = k.s_m;
        const auto solved = solve_point(k.plan, c, start, p, 1e9);
        // The message is streamed only when the assertion fails, which is when the variant holds
        // the string; std::get would throw otherwise.
        ASSERT_TRUE(std::holds_alternative<solved_point>(solved))
            << k.what << ": " << std::get<std::string>(solved);
        const lines::line_section& s = std::get<solved_point>(solved).section;
        // A given dimension must come back bit for bit, hence EXPECT_EQ and no tolerance.
        if (!has(k.plan.solves, input_id::w)) {
            EXPECT_EQ(s.w_m, k.w_m) << k.what;
        }
        if (!has(k.plan.solves, input_id::s)) {
            EXPECT_EQ(s.s_m, k.s_m) << k.what;
        }
        const lines::line_result r = cohn_pair(s).at(1e9);
        EXPECT_NEAR(achieved(k.target1, r), k.value1, 1e-9 * k.value1) << k.what;
        if (k.target2 != input_id::count) {
            EXPECT_NEAR(achieved(k.target2, r), k.value2, 1e-9 * k.value2) << k.what;
        }
        synthesis_residuals res;
        fill_residuals(k.plan, cohn_entry, p, r, res);
        // The five residuals are checked in each case, so one whose target is not in the plan must
        // come out near zero as well; a NaN there would fail the comparison.
        for (double e : {res.z0_error_ohm, res.z_diff_error_ohm, res.z_even_error_ohm,
                         res.z_odd_error_ohm, res.coupling_error_db})
            EXPECT_LT(std::fabs(e), 1e-7) << k.what;
    }
}

TEST(SynthesisGoals, TargetsOutOfReachNameTheReachableRange) {
    const synthesis_context c{&cohn_entry, solver_kind::closed, {}};
    lines::line_section start;
    start.type = lines::line_type::coupled_stripline;
    start.er = 4.2;
    start.h_m = start.h_above_m = 0.5e-3;
    start.s_m = 0.2e-3;
    input_point p{};
    // A Zdiff of 1000 ohm asks for zo = 500 ohm, and with this gap Cohn's formula gives that only
    // for a strip about 3e-11 m wide.
    p[static_cast<std::size_t>(input_id::zdiff)] = 1000;
    auto r = solve_point(make_plan({input_id::zdiff}, {input_id::w}), c, start, p, 1e9);
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_NE(std::get<std::string>(r).find("{zdiff} 1000 ohm cannot be reached"),
              std::string::npos)
        << std::get<std::string>(r);
    // Ze below Zo is no pair of coupled strips.
    p[static_cast<std::size_t>(input_id::z_even)] = 40;
    p[static_cast<std::size_t>(input_id::z_odd)] = 60;
    // The 1000 ohm for zdiff is still in the point, but this plan aims at z_even and z_odd alone,
    // so the error must be about their order.
    r = solve_point(make_plan({input_id::z_even, input_id::z_odd}, {input_id::w, input_id::s}), c,
                    start, p, 1e9);
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_NE(std::get<std::string>(r).find("must be the higher"), std::string::npos);
}

// Nothing is solved here: the plan follows from which inputs are given and from the text of
// --solve. Without --solve, a coupled line with one impedance target needs exactly one of w and s
// and solves the other, while two targets solve both.
TEST(SynthesisGoals, PlansFollowTheTargetsAndDimensionsGiven) {
    struct plan_case {
        lines::line_type type;
        std::vector<input_id> given;
        const char* error; // empty: the plan below
        std::vector<input_id> unknowns;
        std::vector<input_id> targets;
        const char* solve = "";
    };
    using lt = lines::line_type;
    using i = input_id;
    // For example, microstrip given z0, eeff and h with --solve w,er has two names for two
    // targets, so the plan solves w and er for z0 and eeff; with w alone the same inputs are
    // refused.
    const plan_case cases[] = {
        {lt::microstrip, {i::z0}, "", {i::w}, {i::z0}},
        {lt::microstrip, {i::z0, i::w}, "{w}: synthesize solves the width"},
        {lt::microstrip, {i::zdiff}, "{zdiff}: only for a coupled line"},
        {lt::microstrip, {i::z_common}, "{zcommon}: only for a coupled line"},
        {lt::microstrip, {}, "{z0} is required"},
        {lt::microstrip, {i::delay}, "", {i::w}, {i::delay}},
        {lt::microstrip, {i::z0, i::eeff}, "two targets need two inputs to solve"},
        {lt::cpw, {i::z0, i::g}, "", {i::w}, {i::z0}},
        {lt::cpw, {i::z0, i::w}, "", {i::g}, {i::z0}},
        {lt::cpw, {i::z0, i::w, i::g}, "give one of {w} and {g}"},
        {lt::coupled_microstrip, {i::zdiff, i::s}, "", {i::w}, {i::zdiff}},
        {lt::coupled_microstrip, {i::zdiff, i::w}, "", {i::s}, {i::zdiff}},
        {lt::coupled_microstrip, {i::z_common, i::w}, "", {i::s}, {i::z_common}},
        {lt::coupled_microstrip, {i::zdiff}, "give one of {w} and {s}"},
        {lt::coupled_microstrip, {i::z_even, i::z_odd}, "", {i::w, i::s}, {i::z_even, i::z_odd}},
        {lt::coupled_microstrip,
         {i::zdiff, i::z_common},
         "",
         {i::w, i::s},
         {i::zdiff, i::z_common}},
        {lt::coupled_microstrip, {i::z_even}, "go together"},
        {lt::coupled_stripline, {i::coupling, i::z0}, "", {i::w, i::s}, {i::coupling, i::z0}},
        {lt::coupled_stripline, {i::coupling}, "{coupling} needs {z0}"},
        {lt::coupled_stripline, {i::coupling, i::z0, i::s}, "leave {s} out"},
        {lt::coupled_stripline, {i::z0}, "give one target"},
        {lt::coupled_stripline, {i::zdiff, i::coupling, i::z0}, "give at most two targets"},
        // --solve names the inputs, one for each target.
        {lt::microstrip, {i::z0}, "", {i::h}, {i::z0}, "h"},
        {lt::microstrip, {i::z0, i::eeff, i::h}, "", {i::w, i::er}, {i::z0, i::eeff}, "w,er"},
        {lt::coupled_microstrip, {i::zdiff, i::w, i::h}, "", {i::s}, {i::zdiff}, "s"},
        {lt::microstrip,
         {i::z0, i::h},
         "not an input of {line} microstrip; it may be w, h, t, er",
         {},
         {},
         "s"},
        {lt::microstrip, {i::z0, i::h}, "{solve} mask-t: needs {solver} field", {}, {}, "mask-t"},
        {lt::microstrip,
         {i::z0, i::eeff, i::h},
         "1 input needs one target, not {z0} and {eeff}",
         {},
         {},
         "w"},
        {lt::microstrip, {i::z0, i::h}, "2 inputs need two targets, not {z0}", {}, {}, "w,t"},
        {lt::microstrip, {i::z0, i::h}, "{h}: synthesize solves it", {}, {}, "h"},
        {lt::microstrip, {i::z0}, "synthesize needs {h}", {}, {}, "t"},
        {lt::microstrip, {i::z0, i::h}, "w twice", {}, {}, "w,w"},
    };
    for (const plan_case& k : cases) {
        run_inputs in;
        // The loop variable hides the alias i in this loop, which is why the type is spelled out.
        // The text "1" only marks the input as given; no expected plan or error depends on the
        // value.
        for (input_id i : k.given)
            in.texts[static_cast<std::size_t>(i)] = "1";
        in.order = k.given;
        const auto plan = plan_synthesis(line_type_of(k.type), in, k.solve);
        if (*k.error) {
            ASSERT_TRUE(std::holds_alternative<std::string>(plan)) << k.error;
            EXPECT_NE(std::get<std::string>(plan).find(k.error), std::string::npos)
                << std::get<std::string>(plan);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<synthesis_plan>(plan)) << std::get<std::string>(plan);
        // The vectors compare element by element, so the order of the unknowns and targets is part
        // of the expectation.
        EXPECT_EQ(std::get<synthesis_plan>(plan).unknowns, k.unknowns) << k.solve;
        EXPECT_EQ(std::get<synthesis_plan>(plan).targets, k.targets) << k.solve;
    }
}

namespace {

// A line whose model holds only for 0.01 <= w/h <= 100 (a model error below, impedances that
// are not finite above), with Z0 = 100 ohm / (1 + w/h).
class narrow_line final : public lines::line_solver {
  public:
    explicit narrow_line(const lines::line_section& s) : s_(s) {
        // Throwing from the constructor makes make_narrow_line fail before there is a solver,
        // whereas the upper limit shows only when at() is called. The search has to take both
        // kinds of failure as an end of its range.
        if (s.w_m / s.h_m < 0.01) throw lines::model_error("{w}: too narrow for the model");
    }
    lines::line_result at(double) const override {
        lines::line_result r;
        const double u = s_.w_m / s_.h_m;
        // At the limits themselves the value is finite: 99.01 ohm at w/h = 0.01 and 0.99 ohm at
        // 100, which bound the targets that can be reached.
        const double z = u > 100 ? NAN : 100 / (1 + u);
        r.modes[0] = {z, 1, z, 1, 0, 0};
        return r;
    }
    std::vector<lines::range_note> out_of_range(double) const override { return {}; }

  private:
    lines::line_section s_;
};

std::unique_ptr<lines::line_solver> make_narrow_line(const lines::line_section& s,
                                                     const lines::model_options&) {
    return std::make_unique<narrow_line>(s);
}

} // namespace

TEST(SynthesisGoals, TheSearchNarrowsToWhereTheModelHolds) {
    const line_type_entry narrow{lines::line_type::microstrip,
                                 "microstrip",
                                 "microstrip line",
                                 0,
                                 0,
                                 {},
                                 make_narrow_line,
                                 nullptr};
    const synthesis_context c{&narrow, solver_kind::closed, {}};
    lines::line_section start;
    start.er = 1;
    start.h_m = 1e-3;
    input_point p{};
    p[static_cast<std::size_t>(input_id::z0)] = 50;
    // 50 ohm needs 1 + w/h = 2, so w equals h, 1 mm. The frequency of 0 does not matter, since
    // narrow_line ignores it.
    const auto solved = solve_point(make_plan({input_id::z0}, {input_id::w}), c, start, p, 0);
    ASSERT_TRUE(std::holds_alternative<solved_point>(solved)) << std::get<std::string>(solved);
    EXPECT_NEAR(std::get<solved_point>(solved).section.w_m, 1e-3, 1e-15);
    // Beyond the ends where the model holds: out of reach, over the narrowed bracket.
    p[static_cast<std::size_t>(input_id::z0)] = 99.5;
    // 99.5 ohm would need w/h = 0.005, below the 0.01 at which the constructor throws, so no width
    // in the valid range gives it.
    const auto beyond = solve_point(make_plan({input_id::z0}, {input_id::w}), c, start, p, 0);
    ASSERT_TRUE(std::holds_alternative<std::string>(beyond));
    const std::string& why = std::get<std::string>(beyond);
    EXPECT_NE(why.find("{z0} 99.5 ohm cannot be reached"), std::string::npos) << why;
    EXPECT_NE(why.find("(W/h from 0.01 to 100)"), std::string::npos) << why;
}
