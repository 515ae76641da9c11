// What a synthesis costs: every line type, every target and both solvers, each through a
// registry entry whose factories count the cross-sections they are asked to prepare. The
// field solver's search starts from the closed forms' answer; neither solver may prepare more
// than 12 cross-sections for one point (the one written included), and the answer, analysed
// again by an independent solver of the same kind, meets the target.
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/synthesis_goals.hpp"

using namespace mline;

namespace {

// The four synthesis methods of before the goal-seek, each a plan (plan_of).
enum class synthesis_goal { z0, z_diff, z_even_odd, coupling };

// Counts by line type, shared by the factories below and reset by the test before each solve. The
// factories have no parameter that carries a counter, so the counts are globals and the line type
// comes as a template argument.
std::array<int, 8> closed_count{}, field_count{};

template <lines::line_type T>
std::unique_ptr<lines::line_solver> counted_closed(const lines::line_section& s,
                                                   const lines::model_options& o) {
    // Counted before the call, so a factory that throws for a section still adds to the cost.
    // line_type_of gives the registry's own entry, not the counted copy, so this does not call
    // itself.
    ++closed_count[static_cast<std::size_t>(T)];
    return line_type_of(T).closed(s, o);
}

template <lines::line_type T>
fields::cross_section counted_build(const lines::line_section& s, std::optional<double> top) {
    ++field_count[static_cast<std::size_t>(T)];
    return line_type_of(T).field->build(s, top);
}

template <lines::line_type T>
const fields::line_geometry* counted_geometry() {
    // The static copy lives until the program ends, which the pointer kept in the entry needs, and
    // each line type has its own. Changing build here leaves the registry's geometry as it was,
    // and counted_build goes on to that one.
    static fields::line_geometry g = *line_type_of(T).field;
    g.build = counted_build<T>;
    return &g;
}

// The type's entry with both solvers counted: the closed factory's calls, and the field
// solver's cross-sections built.
template <lines::line_type T>
line_type_entry counted_entry() {
    line_type_entry e = line_type_of(T);
    e.closed = counted_closed<T>;
    e.field = counted_geometry<T>();
    return e;
}

using lt = lines::line_type;

const line_type_entry& entry_of(lt t) {
    // The order must be that of lines::line_type, because the value of t is the index. The entries
    // are built on the first call and stay in place, so a context may hold a pointer to one.
    static const line_type_entry entries[] = {
        counted_entry<lt::microstrip>(), counted_entry<lt::coupled_microstrip>(),
        counted_entry<lt::stripline>(),  counted_entry<lt::coupled_stripline>(),
        counted_entry<lt::cpw>(),        counted_entry<lt::gcpw>(),
    };
    return entries[static_cast<std::size_t>(t)];
}

struct count_case {
    const char* what;
    lt type;
    synthesis_goal goal;
    input_id solved; // w, s or g (w for the goals that solve w and s)
    // What the two values mean depends on the goal: Ze and Zo for z_even_odd, Z0 in ohms and the
    // coupling in dB for coupling. The goals with one target leave target2 unused.
    double target1, target2;
    bool masked = false; // a 20 um solder mask of er 3.5 (the field solver only)
    double h_above = 0;  // stripline: 0 is centred
};

lines::line_section start_of(const count_case& k) {
    lines::line_section s;
    s.type = k.type;
    s.er = 4.4;
    s.h_m = 0.2e-3;
    s.t_m = 35e-6;
    // Buried lines replace the spacing and thickness set above. An h_above of 0 becomes h_m, so
    // the strip is centred; the offset case has 0.3 mm below and 0.6 mm above.
    if (line_type_of(k.type).buried) {
        s.h_m = 0.3e-3;
        s.t_m = 17.5e-6;
        s.h_above_m = k.h_above > 0 ? k.h_above : s.h_m;
    }
    if (line_type_of(k.type).coupled) {
        // The dimension to be solved starts at 0 and the other has a fixed value. Where w and s
        // are both solved the case says w, so s starts at 0.2 mm.
        s.w_m = k.solved == input_id::s ? 0.15e-3 : 0;
        s.s_m = k.solved == input_id::w ? 0.2e-3 : 0;
    }
    if (has(line_type_of(k.type).takes, input_id::g)) {
        s.w_m = k.solved == input_id::g ? 0.3e-3 : 0;
        s.g_m = k.solved == input_id::w ? 0.2e-3 : 0;
    }
    return s;
}

input_point point_of(const count_case& k) {
    input_point p{};
    auto set = [&](input_id i, double v) { p[static_cast<std::size_t>(i)] = v; };
    set(input_id::t, 0);
    switch (k.goal) {
    case synthesis_goal::z0:
        set(input_id::z0, k.target1);
        break;
    case synthesis_goal::z_diff:
        set(input_id::zdiff, k.target1);
        break;
    case synthesis_goal::z_even_odd:
        set(input_id::z_even, k.target1);
        set(input_id::z_odd, k.target2);
        break;
    case synthesis_goal::coupling:
        set(input_id::z0, k.target1);
        set(input_id::coupling, k.target2);
        break;
    }
    return p;
}

synthesis_plan plan_of(const count_case& k) {
    switch (k.goal) {
    case synthesis_goal::z0:
        return make_plan({input_id::z0}, {k.solved});
    case synthesis_goal::z_diff:
        return make_plan({input_id::zdiff}, {k.solved});
    case synthesis_goal::z_even_odd:
        return make_plan({input_id::z_even, input_id::z_odd}, {input_id::w, input_id::s});
    case synthesis_goal::coupling:
        break;
    }
    // The order here need not match target1 and target2, because point_of stores each value under
    // its own input_id.
    return make_plan({input_id::coupling, input_id::z0}, {input_id::w, input_id::s});
}

// The goal's values of a result, and the targets, as pairs of (achieved, target).
std::array<std::array<double, 2>, 2> met(const count_case& k, const lines::line_result& r) {
    const double ze = r.modes[0].z0_ohm, zo = r.modes[1].z0_ohm;
    switch (k.goal) {
    case synthesis_goal::z0:
        // The pair of ones fills the second place: its ratio is 1, so the test's loop over both
        // pairs passes it.
        return {{{ze, k.target1}, {1, 1}}};
    case synthesis_goal::z_diff:
        return {{{2 * zo, k.target1}, {1, 1}}};
    case synthesis_goal::z_even_odd:
        return {{{ze, k.target1}, {zo, k.target2}}};
    case synthesis_goal::coupling:
        break;
    }
    // For 50 ohm and 15 dB the modes must be near 59.85 and 41.77 ohm: their geometric mean is 50,
    // and 18.08 / 101.62 = 0.178 is 15 dB.
    return {
        {{std::sqrt(ze * zo), k.target1}, {-20 * std::log10((ze - zo) / (ze + zo)), k.target2}}};
}

const count_case cases[] = {
    {"microstrip Z0", lt::microstrip, synthesis_goal::z0, input_id::w, 50, 0},
    {"masked microstrip Z0", lt::microstrip, synthesis_goal::z0, input_id::w, 50, 0, true},
    {"stripline Z0", lt::stripline, synthesis_goal::z0, input_id::w, 50, 0},
    {"offset stripline Z0", lt::stripline, synthesis_goal::z0, input_id::w, 40, 0, false, 0.6e-3},
    {"pair Zdiff, w", lt::coupled_microstrip, synthesis_goal::z_diff, input_id::w, 100, 0},
    {"masked pair Zdiff, w", lt::coupled_microstrip, synthesis_goal::z_diff, input_id::w, 100, 0,
     true},
    {"pair Zdiff, s", lt::coupled_microstrip, synthesis_goal::z_diff, input_id::s, 90, 0},
    {"pair Ze Zo", lt::coupled_microstrip, synthesis_goal::z_even_odd, input_id::w, 65, 40},
    {"pair coupler", lt::coupled_microstrip, synthesis_goal::coupling, input_id::w, 50, 15},
    {"stripline pair Zdiff, w", lt::coupled_stripline, synthesis_goal::z_diff, input_id::w, 100, 0},
    {"stripline pair Zdiff, s", lt::coupled_stripline, synthesis_goal::z_diff, input_id::s, 80, 0},
    {"stripline pair Ze Zo", lt::coupled_stripline, synthesis_goal::z_even_odd, input_id::w, 60,
     42},
    {"stripline pair coupler", lt::coupled_stripline, synthesis_goal::coupling, input_id::w, 50,
     10},
    {"cpw Z0, w", lt::cpw, synthesis_goal::z0, input_id::w, 75, 0},
    {"cpw Z0, g", lt::cpw, synthesis_goal::z0, input_id::g, 75, 0},
    {"gcpw Z0, w", lt::gcpw, synthesis_goal::z0, input_id::w, 50, 0},
    {"gcpw Z0, g", lt::gcpw, synthesis_goal::z0, input_id::g, 50, 0},
    {"masked gcpw Z0, w", lt::gcpw, synthesis_goal::z0, input_id::w, 50, 0, true},
};

} // namespace

TEST(SynthesisSolveCount, EveryLineTargetAndSolverTakesAtMostTwelveSolves) {
    for (const count_case& k : cases) {
        for (solver_kind solver : {solver_kind::closed, solver_kind::field}) {
            if (k.masked && solver == solver_kind::closed) continue;
            const line_type_entry& e = entry_of(k.type);
            synthesis_context c{&e, solver, {}, {}};
            c.options.dispersion = lines::dispersion_model::none;
            if (k.masked) c.field.mask = fields::coating{20e-6, 0, {3.5, 0}};
            const synthesis_plan plan = plan_of(k);
            const std::string what =
                std::string(k.what) + (solver == solver_kind::field ? ", field" : ", closed");
            // Cleared for each solve and read straight after it, so that one case's count does not
            // run into the next.
            closed_count.fill(0);
            field_count.fill(0);
            const auto solved = solve_point(plan, c, start_of(k), point_of(k), 1e9);
            const int closed_solves = closed_count[static_cast<std::size_t>(k.type)];
            const int field_solves = field_count[static_cast<std::size_t>(k.type)];
            // In a field synthesis only the cross-sections built are held to the limit, not the
            // closed-form solvers made along the way.
            const int solves = solver == solver_kind::field ? field_solves : closed_solves;
            std::printf("%-28s %2d solves\n", what.c_str(), solves);
            ASSERT_TRUE(std::holds_alternative<solved_point>(solved))
                << what << ": " << std::get<std::string>(solved);
            const solved_point& sp = std::get<solved_point>(solved);
            EXPECT_LE(solves, 12) << what;
            // The count that solve_point reports must agree with the one taken at the factories.
            EXPECT_EQ(sp.solves, solves) << what;
            if (solver == solver_kind::closed) {
                // A closed synthesis may not build a cross-section for the field solver at all.
                EXPECT_EQ(field_solves, 0) << what;
            }
            // The answer analysed again by a solver prepared anew, and by the one given.
            const lines::line_result again =
                make_solver(line_type_of(k.type), solver, sp.section, c.options, c.field)->at(1e9);
            // Relative, as the loop compares a ratio with 1: for 50 ohm it allows 0.5 milliohm
            // from the field solver and 5e-8 ohm from the closed forms.
            const double tolerance = solver == solver_kind::field ? 1e-5 : 1e-9;
            for (const auto& [achieved, target] : met(k, again))
                EXPECT_NEAR(achieved / target, 1, tolerance) << what;
            // Exact equality: the solver handed back must be one prepared for the returned
            // section, not for an earlier trial, and the same section must give the same bits.
            EXPECT_EQ(sp.solver->at(1e9).modes[0].z0_ohm, again.modes[0].z0_ohm) << what;
        }
    }
}
