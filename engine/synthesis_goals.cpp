/*
 * Chooses what a synthesis solves and solves it at one point. plan_synthesis checks the targets
 * given and builds a plan, either by the default choice or from the names in --solve; solve_point
 * then sorts that plan into one of four direct methods on w, s or g, or passes it to seek_goal. A
 * direct method brackets each dimension, picks a first guess and lets the family solvers evaluate
 * trial cross-sections. With the field solver, the closed forms are solved first to give a better
 * start. Refusals come back as text beside the result type, with inputs named in braces.
 */
#include "engine/synthesis_goals.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "engine/goal_inputs.hpp"
#include "engine/inputs/number_text.hpp"
#include "lines/family_synthesis.hpp"

namespace mline {

namespace {

// Today's four methods, each on the cross-section's own dimensions; any other plan is a
// goal-seek (engine/goal_seek).
enum class synthesis_goal { z0, z_diff, z_even_odd, coupling, general };
// A plan reduced to the routine that solves it; solves has one bit for each unknown input.
struct method {
    synthesis_goal goal;
    input_set solves;
};

std::string option_name(input_id i) {
    return "{" + std::string(traits_of(i).name) + "}";
}

// Inputs other than s and g map to the width, so this is only meaningful for w, s and g.
lines::solved_dimension dimension_of(input_id i) {
    return i == input_id::s   ? lines::solved_dimension::s
           : i == input_id::g ? lines::solved_dimension::g
                              : lines::solved_dimension::w;
}

// Where a dimension is searched: the type's bracket relative to --h, no wider than 100
// times the spacing of the planes (no board line is wider, and the field solver's mesh grows
// with the ratio), above every value a geometry rule keeps it above; a strip's width stays
// above its top width (--w-top: the top of an etched strip is never the wider face). The
// same interval as engine/goal_inputs' search_interval, from the cross-section.
lines::dimension_bracket limits_of(const synthesis_context& c, const lines::line_section& start,
                                   input_id d, const input_point& p) {
    // A buried line has planes on both sides, so its strip's thickness and the height above count
    // too: 0.2 + 0.035 + 0.2 mm gives 0.435 mm and a limit of 43.5 mm.
    const double spacing = c.line->buried ? start.h_m + start.t_m + start.h_above_m : start.h_m;
    lines::dimension_bracket b{c.line->search_lo * start.h_m,
                               std::min(c.line->search_hi * start.h_m, 100 * spacing)};
    // The geometry rules ask for strictly less, so the lower limit sits a hair above the smaller
    // value: 0.1 mm gives 0.1000000001 mm. A search that ends on its limit then still satisfies
    // the rule.
    for (const geometry_rule& r : c.line->rules)
        if (r.larger == d) b.lo_m = std::max(b.lo_m, value_of(p, r.smaller) * (1 + 1e-9));
    // Applies to the width alone, and only with the field solver and metal of some thickness.
    // solve_dimensions passes the top width to failure_text under the same solver and thickness
    // conditions, so change them together.
    if (d == input_id::w && c.solver == solver_kind::field && c.field.top_width_m && start.t_m > 0)
        b.lo_m = std::max(b.lo_m, *c.field.top_width_m);
    return b;
}

// The first guess of a dimension where nothing better is known: the substrate's height, or
// half the spacing of a stripline's planes.
double plain_guess(const line_type_entry& e, const lines::line_section& start) {
    return e.buried ? 0.5 * (start.h_m + start.h_above_m) : start.h_m;
}

// What a goal solves, and with what.
struct goal_search {
    // For a goal with one unknown, w below is the bracket of this dimension, even when it is s or
    // g. s and pair_from matter only to the pair solves.
    input_id dimension = input_id::w; // the one solved (w for a pair's two)
    lines::dimension_bracket w, s;
    lines::dimension_start from;
    lines::pair_start pair_from;
    lines::search_settings settings;
};

lines::family_solution run_goal(const method& plan, const lines::line_evaluator& evaluate,
                                const lines::line_section& start, const input_point& p,
                                const goal_search& g) {
    // Used by the two goals with one unknown; the pair solves take w and s by themselves.
    const lines::solved_dimension d = dimension_of(g.dimension);
    switch (plan.goal) {
    case synthesis_goal::z0:
        return lines::solve_single_z0(evaluate, start, d, g.w, value_of(p, input_id::z0), g.from,
                                      g.settings);
    case synthesis_goal::z_diff:
        return lines::solve_differential(evaluate, start, d, g.w, value_of(p, input_id::zdiff),
                                         g.from, g.settings);
    case synthesis_goal::z_even_odd:
        return lines::solve_even_odd(evaluate, start, g.w, g.s, value_of(p, input_id::z_even),
                                     value_of(p, input_id::z_odd), g.pair_from, g.settings);
    // Coupling leaves the switch for the coupler solve below it. A general plan does not get here,
    // as solve_point sends it to seek_goal.
    case synthesis_goal::coupling:
    case synthesis_goal::general:
        break;
    }
    return lines::solve_coupler(evaluate, start, g.w, g.s, value_of(p, input_id::coupling),
                                value_of(p, input_id::z0), g.pair_from, g.settings);
}

// The value a one-dimensional goal solves for.
double goal_value(synthesis_goal g, const lines::line_result& r) {
    // A differential impedance is twice that of the second mode: 50 ohm there is 100 ohm
    // differential. It must be the same quantity that run_goal solves for, or the slope taken from
    // it would not fit the search.
    return g == synthesis_goal::z_diff ? 2 * r.modes[1].z0_ohm : r.modes[0].z0_ohm;
}

// The field solver's search starts from the closed forms' answer, with their slope (or
// Jacobian) there; where the closed forms have no answer, from the plain guess.
void start_from_closed_forms(const method& plan, const synthesis_context& c,
                             const lines::line_section& start, const input_point& p, double f_hz,
                             goal_search& g) {
    // Leaving early keeps the plain guess that solve_dimensions has already put in g; the same
    // holds for the returns below.
    if (!c.line->closed) return;
    const lines::line_evaluator closed = [&](const lines::line_section& s) {
        return make_solver(*c.line, solver_kind::closed, s, c.options)->at(f_hz);
    };
    goal_search closed_search = g;
    // The settings in g are those of the field search, so the closed forms' search goes back to
    // the defaults. Brackets and guesses stay shared.
    closed_search.settings = {};
    lines::family_solution r;
    try {
        r = run_goal(plan, closed, start, p, closed_search);
    } catch (const lines::model_error&) {
        // A cross-section that the closed forms refuse may still suit the field solver, so this is
        // no failure of the synthesis.
        return;
    }
    const lines::line_section at = r.status == lines::family_status::solved ? r.section : start;
    // One unknown: a solved section gives both the guess and the slope there. Without a solution
    // neither is touched.
    if (plan.goal == synthesis_goal::z0 || plan.goal == synthesis_goal::z_diff) {
        if (r.status != lines::family_status::solved) return;
        const lines::solved_dimension d = dimension_of(g.dimension);
        lines::line_section guess = r.section;
        g.from.guess_m = lines::dimension_of(guess, d);
        const synthesis_goal goal = plan.goal;
        // The slope is that of the closed forms at their own answer, in the dimension being
        // solved; it gives the field search a direction before its first trials.
        g.from.log_slope =
            lines::log_slope(closed, r.section, d,
                             [goal](const lines::line_result& x) { return goal_value(goal, x); });
        return;
    }
    lines::line_section guess = at;
    // Two unknowns: a start is worked out even when the closed forms found none, from the plain
    // guess of w and s placed in the start section.
    if (r.status != lines::family_status::solved) {
        guess.w_m = g.pair_from.w_m;
        guess.s_m = g.pair_from.s_m;
    }
    g.pair_from = lines::pair_start_at(closed, guess);
}

// Limits are given relative to the substrate's height: 0.02 to 4 mm on 0.2 mm reads as 0.1 to 20.
std::string bracket_text(const std::string& name, double lo_m, double hi_m, double h_m) {
    return " (" + name + "/h from " + six_digits(lo_m / h_m) + " to " + six_digits(hi_m / h_m) +
           ")";
}

// The message of a solve that found no dimension.
std::string failure_text(const lines::family_solution& r, const std::string& targets,
                         const char* what, input_id solved, double h_m,
                         std::optional<double> top_width_m) {
    // A solve that did not converge has no reachable range to quote, and coupling comes with a
    // message of its own, so the solver's words are used as they are.
    if (r.status == lines::family_status::not_converged || r.quantity == "coupling")
        return targets + ": " + r.message;
    // Ze/Zo has no unit. The quantity also picks the dimension to name: the ratio goes with the
    // gap s, sqrt(Ze Zo) with the width, and the rest with the one solved.
    const bool ratio = r.quantity == "Ze/Zo";
    const char* unit = ratio ? "" : " ohm";
    // A value may fall as the dimension grows, as an impedance does with width: 150 ohm at the low
    // end and 20 ohm at the high end read as 20 to 150 ohm.
    const double lo = std::min(r.value_at_lo, r.value_at_hi);
    const double hi = std::max(r.value_at_lo, r.value_at_hi);
    std::string text = targets + " cannot be reached: " + what;
    if (r.quantity == "sqrt(Ze Zo)" || ratio) text += "'s " + r.quantity;
    const input_id d = ratio ? input_id::s : r.quantity == "sqrt(Ze Zo)" ? input_id::w : solved;
    const std::string name = d == input_id::w ? "W" : std::string(traits_of(d).name);
    text += " reaches " + six_digits(lo) + unit + " to " + six_digits(hi) + unit +
            bracket_text(name, r.reach_lo_m, r.reach_hi_m, h_m);
    // Where the range stops short of the bracket, why.
    if (!r.lo_reason.empty())
        text += "; below " + name + "/h " + six_digits(r.reach_lo_m / h_m) + ": " + r.lo_reason;
    if (!r.hi_reason.empty())
        text += "; above " + name + "/h " + six_digits(r.reach_hi_m / h_m) + ": " + r.hi_reason;
    // The range starts at the strip's top width to within rounding, so it was the limit set in
    // limits_of that held the search, and the user can move it.
    if (d == input_id::w && top_width_m && std::fabs(r.reach_lo_m / *top_width_m - 1) < 1e-9)
        text += "; synthesis keeps the strip at least as wide as its top ({w-top})";
    return text;
}

bool given(const run_inputs& in, input_id i) {
    return in.given(i);
}

// The targets given, in the order written.
std::vector<input_id> targets_given(const run_inputs& in) {
    // The order written is kept, since messages list the targets in it and make_plan stores them
    // in it.
    std::vector<input_id> out;
    for (input_id i : in.order)
        if (is_goal_target(i) && in.given(i)) out.push_back(i);
    return out;
}

bool among(const std::vector<input_id>& v, input_id i) {
    return std::find(v.begin(), v.end(), i) != v.end();
}

std::string listed(const std::vector<input_id>& v, const char* last_word) {
    std::string text;
    for (std::size_t k = 0; k < v.size(); ++k) {
        // The last word stands only before the last name: three names read as "a, b and c", two as
        // "a and b", and one stands alone.
        if (k > 0) text += k + 1 == v.size() ? std::string(" ") + last_word + " " : ", ";
        text += option_name(v[k]);
    }
    return text;
}

// The targets a line type takes: a single line's Z0, εeff and delay; a pair's others, and
// its Z0 as a coupler's with the coupling.
std::optional<std::string> check_targets(const line_type_entry& e,
                                         const std::vector<input_id>& targets) {
    const std::string line = "{line} " + std::string(e.name);
    for (input_id i : targets) {
        // Z0, eeff and delay exist for a single line too, so they pass for both kinds; anything
        // else needs a coupled line.
        const bool pair_only = i != input_id::z0 && i != input_id::eeff && i != input_id::delay;
        if (pair_only && !e.coupled)
            return option_name(i) + ": only for a coupled line, not " + line;
    }
    // Z0 with a coupled line but no coupling is refused with the reason closest to what was typed.
    // This comes before the count below, so {z0} with {z-even} and {z-odd} hears of the clash and
    // not of too many targets.
    if (e.coupled && among(targets, input_id::z0) && !among(targets, input_id::coupling)) {
        if (targets.size() == 2 && among(targets, input_id::zdiff)) return "{z0}: not with {zdiff}";
        if (among(targets, input_id::z_even) || among(targets, input_id::z_odd))
            return "{z0}: not with {z-even} and {z-odd}";
        // Alone, today's choice asks for a target.
        if (targets.size() > 1) return "{z0}: a coupled line's is a coupler's, with {coupling}";
    }
    // Two is the limit because a plan has as many targets as unknowns, and at most two unknowns.
    if (targets.size() > 2) return listed(targets, "and") + ": give at most two targets";
    return std::nullopt;
}

// Today's choice of what to solve: the width, or the one of w and s (or w and g) not given.
std::variant<synthesis_plan, std::string>
default_plan(const line_type_entry& e, const run_inputs& in, const std::vector<input_id>& targets) {
    const std::string line = "{line} " + std::string(e.name);
    if (!e.coupled) {
        if (targets.empty()) return "{z0} is required";
        if (targets.size() == 2)
            return listed(targets, "and") +
                   ": two targets need two inputs to solve: {solve} NAME,NAME";
        if (has(e.takes, input_id::g)) {
            const bool w = given(in, input_id::w), g = given(in, input_id::g);
            // Equal flags mean that both or neither is given: then nothing is left to solve, or
            // too much.
            if (w == g) return line + ": give one of {w} and {g}, and synthesize solves the other";
            return make_plan(targets, {w ? input_id::g : input_id::w});
        }
        if (given(in, input_id::w)) return "{w}: synthesize solves the width; leave {w} out";
        return make_plan(targets, {input_id::w});
    }
    // True when either one is present, so the test below can catch one given without the other.
    const bool even_odd = among(targets, input_id::z_even) || among(targets, input_id::z_odd);
    // Z0 alone passes check_targets for a coupled line, so it is caught here, and in named_plan
    // when inputs are named.
    if (targets.empty() || (targets.size() == 1 && among(targets, input_id::z0)))
        return line + ": give one target: {zdiff}, {zcommon}, {eeff}, {delay}, {z-even} with "
                      "{z-odd}, or {coupling} with {z0}";
    if (even_odd && !(among(targets, input_id::z_even) && among(targets, input_id::z_odd)))
        return "{z-even} and {z-odd} go together";
    // Past this point a coupling implies two targets, so the branch for one target does not meet
    // it.
    if (among(targets, input_id::coupling) && !among(targets, input_id::z0))
        return "{coupling} needs {z0}, the coupler's impedance";
    // A pair coupled across its layers, not across a gap (broadside): its width.
    if (!has(e.takes, input_id::s)) {
        if (targets.size() == 2)
            return line + ": synthesize solves {w} for one target; two need {solve} NAME,NAME";
        if (given(in, input_id::w)) return "{w}: synthesize solves the width; leave {w} out";
        return make_plan(targets, {input_id::w});
    }
    if (targets.size() == 1) {
        // One target fixes one dimension, so the other has to be given: with {w} given the gap is
        // solved, with {s} given the width.
        const bool w = given(in, input_id::w), s = given(in, input_id::s);
        if (w == s)
            return option_name(targets[0]) +
                   ": give one of {w} and {s}, and synthesize solves the other";
        return make_plan(targets, {w ? input_id::s : input_id::w});
    }
    const std::string what = among(targets, input_id::coupling) ? "{coupling}"
                             : even_odd                         ? "{z-even} and {z-odd}"
                                                                : listed(targets, "and");
    // Two targets use up both dimensions, so a value given for either would be overridden.
    for (input_id i : {input_id::w, input_id::s})
        if (given(in, i))
            return option_name(i) + ": synthesize solves both {w} and {s} for " + what +
                   "; leave " + option_name(i) + " out";
    // The targets in the order of today's methods: Ze before Zo, the coupling before Z0.
    std::vector<input_id> ordered = targets;
    if (even_odd) ordered = {input_id::z_even, input_id::z_odd};
    if (among(targets, input_id::coupling)) ordered = {input_id::coupling, input_id::z0};
    return make_plan(ordered, {input_id::w, input_id::s});
}

// --solve's names: each an input of the line with this solver, as many as the targets.
std::variant<synthesis_plan, std::string> named_plan(const line_type_entry& e, const run_inputs& in,
                                                     const std::vector<input_id>& targets,
                                                     std::string_view solve, solver_kind solver) {
    // The list depends on the solver, so the same name can be accepted with one and refused with
    // another.
    const std::vector<input_id> inputs = solvable_inputs(e, solver);
    std::string names;
    for (input_id i : inputs)
        names += (names.empty() ? "" : ", ") + std::string(traits_of(i).name);
    std::vector<input_id> unknowns;
    for (const std::string& name : solve_names(solve)) {
        const std::optional<input_id> i = input_named(name);
        if (!i || !among(inputs, *i)) {
            std::string text = "{solve} " + name + ": not an input of {line} " +
                               std::string(e.name) + "; it may be " + names;
            // An input that only the field solver can vary gets the advice to switch solver in
            // place of the list, which would not show it.
            if (i && solver != solver_kind::field && find_goal_input(*i) &&
                find_goal_input(*i)->field_only)
                text = "{solve} " + name + ": needs {solver} field";
            return text;
        }
        // Tested before the name is added; a repeated name would count as two unknowns but give
        // only one bit in the plan's set.
        if (among(unknowns, *i)) return "{solve} " + std::string(solve) + ": " + name + " twice";
        if (given(in, *i))
            return option_name(*i) + ": synthesize solves it ({solve}); leave " + option_name(*i) +
                   " out";
        unknowns.push_back(*i);
    }
    // check_targets leaves Z0 alone to the planners, so a coupled line needs this test here as
    // well.
    if (e.coupled && among(targets, input_id::z0) && !among(targets, input_id::coupling))
        return "{z0}: a coupled line's is a coupler's, with {coupling}";
    if (unknowns.empty() || unknowns.size() > 2)
        return "{solve} " + std::string(solve) + ": name one or two inputs";
    // The counts must match: fewer targets leave the inputs undetermined, and more can in general
    // not all be met.
    if (targets.size() != unknowns.size()) {
        const std::string have = targets.empty() ? "no target" : listed(targets, "and");
        return "{solve} " + std::string(solve) + ": " + std::to_string(unknowns.size()) +
               (unknowns.size() == 1 ? " input needs one target" : " inputs need two targets") +
               ", not " + have;
    }
    // Their needs: er with a wideband dielectric is the fit's, not a point's.
    if (among(unknowns, input_id::er) && in.dielectric != dielectric_model::constant)
        return "{solve} er: not with {dielectric} ds (the model holds {er} at {f-ref})";
    // The height may be missing only when it is itself one of the unknowns.
    if (!given(in, input_id::h) && !among(unknowns, input_id::h))
        return "synthesize needs {h} (the substrate height)";
    return make_plan(targets, unknowns);
}

// Goes by what the plan holds and not by how it was made, so --solve w with {z0} on a single line
// takes the same direct method as the default choice.
method method_of(const synthesis_plan& plan, const line_type_entry& e) {
    const auto& u = plan.unknowns;
    const auto& t = plan.targets;
    if (u.size() == 1 && t.size() == 1) {
        if (!e.coupled && t[0] == input_id::z0 && (u[0] == input_id::w || u[0] == input_id::g))
            return {synthesis_goal::z0, plan.solves};
        if (e.coupled && t[0] == input_id::zdiff && (u[0] == input_id::w || u[0] == input_id::s))
            return {synthesis_goal::z_diff, plan.solves};
    }
    // The sets are compared, so s,w counts the same as w,s. Two targets that match neither pair
    // fall through to the general goal-seek.
    if (u.size() == 2 && plan.solves == set_of(input_id::w, input_id::s)) {
        if (among(t, input_id::z_even) && among(t, input_id::z_odd))
            return {synthesis_goal::z_even_odd, plan.solves};
        if (among(t, input_id::coupling) && among(t, input_id::z0))
            return {synthesis_goal::coupling, plan.solves};
    }
    return {synthesis_goal::general, plan.solves};
}

// Today's methods on the cross-section's dimensions.
std::variant<solved_point, std::string> solve_dimensions(const method& plan,
                                                         const synthesis_context& c,
                                                         const lines::line_section& start,
                                                         const input_point& p, double f_hz) {
    // Counts the solves and can give back the solver of a section it has tried. It must outlive
    // evaluate, which refers to it.
    solver_trials trials(c, f_hz);
    const lines::line_evaluator evaluate = [&](const lines::line_section& s) { return trials(s); };
    goal_search g;
    std::string targets;
    const char* what = "on this substrate the pair";
    switch (plan.goal) {
    case synthesis_goal::z0:
        g.dimension = has(plan.solves, input_id::g) ? input_id::g : input_id::w;
        targets = "{z0} " + shortest(value_of(p, input_id::z0)) + " ohm";
        what = "on this substrate the line";
        break;
    case synthesis_goal::z_diff:
        g.dimension = has(plan.solves, input_id::s) ? input_id::s : input_id::w;
        targets = "{zdiff} " + shortest(value_of(p, input_id::zdiff)) + " ohm";
        break;
    case synthesis_goal::z_even_odd: {
        const double ze = value_of(p, input_id::z_even), zo = value_of(p, input_id::z_odd);
        targets = "{z-even} " + shortest(ze) + " ohm with {z-odd} " + shortest(zo) + " ohm";
        // Also refuses equal impedances and NaN, before any solve is spent.
        if (!(ze > zo)) return targets + ": the even-mode impedance must be the higher";
        break;
    }
    case synthesis_goal::coupling:
    case synthesis_goal::general:
        targets = "{coupling} " + shortest(value_of(p, input_id::coupling)) + " dB with {z0} " +
                  shortest(value_of(p, input_id::z0)) + " ohm";
        break;
    }
    // Computed for g.dimension, which stays w for the two pair goals.
    g.w = limits_of(c, start, g.dimension, p);
    g.s = limits_of(c, start, input_id::s, p);
    const double guess = plain_guess(*c.line, start);
    // The guess can lie outside the bracket, for example when a geometry rule lifts the lower
    // limit above the substrate's height, so it is brought to the nearest limit.
    g.from.guess_m = std::clamp(guess, g.w.lo_m, g.w.hi_m);
    g.pair_from.w_m = std::clamp(guess, g.w.lo_m, g.w.hi_m);
    g.pair_from.s_m = std::clamp(guess, g.s.lo_m, g.s.hi_m);
    if (c.solver == solver_kind::field) {
        g.settings = field_search_settings(c);
        // Comes after the plain guesses are in place, since it falls back on them.
        start_from_closed_forms(plan, c, start, p, f_hz, g);
    }
    try {
        const lines::family_solution r = run_goal(plan, evaluate, start, p, g);
        if (r.status != lines::family_status::solved)
            return failure_text(r, targets, what, g.dimension, start.h_m,
                                c.solver == solver_kind::field && start.t_m > 0
                                    ? c.field.top_width_m
                                    : std::nullopt);
        // The search has normally solved this section already, so its solver is taken over. The
        // solve count starts at 0 here and is set below.
        solved_point out{r.section, trials.solver_of(r.section), 0, p};
        if (!out.solver) {
            out.solver = make_solver(*c.line, c.solver, r.section, c.options, c.field);
            // A solver made afresh is one more solve, so it is counted before the total is copied.
            ++trials.solves;
        }
        out.solves = trials.solves;
        // The solved dimensions in the point too.
        for (input_id i : {input_id::w, input_id::s, input_id::g})
            if (has(plan.solves, i))
                out.point[static_cast<std::size_t>(i)] =
                    lines::dimension_of(out.section, dimension_of(i));
        return out;
    } catch (const lines::model_error& e) {
        // A section that the model cannot hold becomes this point's message and does not end the
        // run.
        return std::string(e.what());
    } catch (const std::bad_alloc&) {
        // A large mesh can exhaust memory, so that too is reported for this point alone.
        return std::string("not enough memory to solve this cross-section");
    }
}

} // namespace

synthesis_plan make_plan(std::vector<input_id> targets, std::vector<input_id> unknowns) {
    // The plan lists unknowns first while the parameters start with targets. Both are vectors of
    // the same type, so a swap would compile unnoticed.
    synthesis_plan p{std::move(unknowns), std::move(targets), 0};
    // solves repeats the unknowns as a set; building plans here keeps the two in step.
    for (input_id i : p.unknowns)
        p.solves |= bit(i);
    return p;
}

// Names are not trimmed or checked: "w,s" gives w and s, and "w," gives w and an empty name. An
// empty text gives no names.
std::vector<std::string> solve_names(std::string_view solve) {
    std::vector<std::string> names;
    if (solve.empty()) return names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = solve.find(',', start);
        // Without a further comma the length passed is huge, and substr cuts it to the end of the
        // text.
        names.emplace_back(solve.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return names;
}

std::variant<synthesis_plan, std::string> plan_synthesis(const line_type_entry& e,
                                                         const run_inputs& in,
                                                         std::string_view solve,
                                                         solver_kind solver) {
    const std::vector<input_id> targets = targets_given(in);
    // Both planners rely on this having passed: at most two targets, and none that the line type
    // does not take.
    if (auto why = check_targets(e, targets)) return *why;
    if (solve.empty()) return default_plan(e, in, targets);
    return named_plan(e, in, targets, solve, solver);
}

column_set goal_columns(const synthesis_plan& plan) {
    column_set sets = 0;
    // Targets that share a column set add it once, as the sets are joined bit by bit.
    for (input_id t : plan.targets)
        sets |= goal_columns_of(t);
    return sets;
}

std::variant<solved_point, std::string> solve_point(const synthesis_plan& plan,
                                                    const synthesis_context& c,
                                                    lines::line_section start, const input_point& p,
                                                    double f_hz) {
    const method m = method_of(plan, *c.line);
    if (m.goal != synthesis_goal::general) return solve_dimensions(m, c, start, p, f_hz);
    // The direct method makes this test itself. It is needed again for the pair with other
    // unknowns, such as {z-even} and {z-odd} solved by w and h, which goes straight to the
    // goal-seek.
    if (among(plan.targets, input_id::z_even) && among(plan.targets, input_id::z_odd) &&
        !(value_of(p, input_id::z_even) > value_of(p, input_id::z_odd)))
        return target_text(input_id::z_even, p) + " with " + target_text(input_id::z_odd, p) +
               ": the even-mode impedance must be the higher";
    return seek_goal(plan.unknowns, plan.targets, c, start, p, f_hz);
}

void fill_residuals(const synthesis_plan& plan, const line_type_entry& e, const input_point& p,
                    const lines::line_result& r, synthesis_residuals& out) {
    // Each target fills its own part of out from the same line result; what the plan does not
    // target is left as the caller passed it.
    for (input_id t : plan.targets)
        fill_residual(t, e, p, r, out);
}

} // namespace mline
