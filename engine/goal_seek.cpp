/*
 * Solves one or two inputs of a point for as many targets by repeated trial solves. seek_goal sets
 * up a goal, an interval and a clamped guess for each unknown, takes a start from the closed forms
 * when the run uses the field solver, and hands both to search, which drives lines::solve_scalar
 * or lines::solve_pair. Each trial x becomes a point, then a cross-section, then a solver
 * remembered by solver_trials, where seek_goal looks for the solver of the final answer. A target
 * out of reach, a model error or a memory shortage during the search comes back as message text.
 */
#include "engine/goal_seek.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

#include "engine/goal_inputs.hpp"
#include "engine/inputs/field_inputs.hpp"
#include "engine/inputs/number_text.hpp"
#include "lines/family_synthesis.hpp"

namespace mline {

lines::line_result solver_trials::operator()(const lines::line_section& s) {
    return solve(s, nullptr);
}

lines::line_result solver_trials::at(const lines::line_section& s, const input_point& p) {
    return solve(s, &p);
}

// A match needs the same section and the same kind of trial. One tried with a point may have other
// field options than one tried without, so equal sections alone are not enough. Points are
// compared by exact value.
std::shared_ptr<const lines::line_solver> solver_trials::solver_of(const lines::line_section& s,
                                                                   const input_point* p) const {
    for (const trial& t : recent_)
        if (t.section == s && t.has_point == (p != nullptr) && (!p || t.point == *p))
            return t.solver;
    return nullptr;
}

lines::line_result solver_trials::solve(const lines::line_section& s, const input_point* p) {
    // A repeated trial only evaluates the prepared solver again: it is not counted in solves and
    // does not call on_solve.
    if (const auto known = solver_of(s, p)) return known->at(f_hz_);
    std::shared_ptr<const lines::line_solver> solver;
    try {
        solver = make_solver(*c_.line, c_.solver, s, c_.options,
                             p ? field_options_at(c_.field, *p) : c_.field);
    } catch (const std::bad_alloc&) {
        // Rethrown as a model_error so that closed_start, which catches only that type, also falls
        // back when memory runs out.
        throw lines::model_error("not enough memory to solve this cross-section");
    }
    ++solves;
    if (c_.on_solve) c_.on_solve();
    // At most four trials are kept, and the fifth drops the one added first. A hit in solver_of
    // does not move its entry, so the order is that of preparation, not of last use.
    if (recent_.size() == 4) recent_.erase(recent_.begin());
    recent_.push_back({s, p ? *p : input_point{}, p != nullptr, solver});
    return solver->at(f_hz_);
}

lines::search_settings field_search_settings(const synthesis_context& c) {
    lines::search_settings s;
    const double a = c.field.solver.accuracy;
    // Both value tolerances scale with the requested accuracy: 0.01 gives a target tolerance of
    // 1e-6 and an accepted residual of 1e-3.
    s.value_tolerance = 1e-4 * a;
    s.accept_tolerance = 0.1 * a;
    s.x_tolerance = 1e-10;
    s.edge_tolerance = 0.02;
    s.max_evaluations = 40;
    return s;
}

namespace {

// The first steps of a search: on the closed forms a small probe is exact enough; on the
// field solver a step well above its mesh's noise.
constexpr double closed_probe = 1e-3;
constexpr double field_probe = 0.1;

// The point p with the unknowns at x.
struct trial_points {
    // The members refer to seek_goal's arguments, so a trial_points must not outlive that call.
    std::span<const input_id> unknowns;
    const line_type_entry& line;
    const lines::line_section& start;
    const input_point& p;

    // Reads one x for each unknown, in their order; the other inputs keep p's values.
    input_point point(const double* x) const {
        input_point q = p;
        for (std::size_t k = 0; k < unknowns.size(); ++k)
            q[static_cast<std::size_t>(unknowns[k])] = x[k];
        return q;
    }
    lines::line_section section(const input_point& q) const {
        lines::line_section s = section_of(line, q);
        // Roughness is taken from the start section for each trial, replacing whatever section_of
        // set from the point.
        s.roughness = start.roughness;
        return s;
    }
};

// An input's value in a message: lengths in mm, angles in degrees.
std::string input_text(input_id i, double v) {
    const quantity_kind k = traits_of(i).kind;
    if (k == quantity_kind::length || k == quantity_kind::thickness)
        return six_digits(v * 1e3) + " mm";
    if (k == quantity_kind::angle) return six_digits(v) + " deg";
    return six_digits(v);
}

// A target's value in a message, in its unit.
std::string value_text(input_id target, double v) {
    switch (target) {
    case input_id::coupling:
        // The coupling is held as a ratio, so 0.1 prints as -20 dB; a delay is held in s/m, so
        // 6.5e-9 prints as 6.5 ns/m.
        return six_digits(20 * std::log10(v)) + " dB";
    case input_id::eeff:
        return six_digits(v);
    case input_id::delay:
        return six_digits(v * 1e9) + " ns/m";
    default:
        break;
    }
    return six_digits(v) + " ohm";
}

std::string braced(input_id i) {
    return "{" + std::string(traits_of(i).name) + "}";
}

// The message of a solve that found none.
std::string failure_text(const lines::family_solution& r, std::span<const input_id> unknowns,
                         std::span<const input_id> targets, const input_point& p, bool pair) {
    std::string text;
    for (input_id t : targets)
        text += (text.empty() ? "" : " with ") + target_text(t, p);
    // targets must not be empty, or this index would wrap around.
    const std::size_t last = targets.size() - 1;
    if (r.status == lines::family_status::not_converged) {
        std::string names;
        for (input_id u : unknowns)
            names += (names.empty() ? "" : " and ") + braced(u);
        return text + ": " + names + " did not converge (the search stopped after " +
               std::to_string(r.iterations) + " evaluations without meeting its tolerance)";
    }
    // A pair's failure is its outer root's: the second target over the second input, the
    // first matched at each.
    const input_id target = targets[last];
    const input_id over = unknowns[unknowns.size() - 1];
    // The value may fall as the input grows. With 90 ohm at the low end and 20 ohm at the high end
    // the message says 20 to 90, while the input's own range still runs from low to high.
    const double lo = std::min(r.value_at_lo, r.value_at_hi);
    const double hi = std::max(r.value_at_lo, r.value_at_hi);
    text += " cannot be reached: ";
    if (unknowns.size() == 2)
        text += "with " + braced(unknowns[0]) + " meeting " + braced(targets[0]) + ", ";
    text += std::string(pair ? "the pair's " : "the line's ") + r.quantity + " reaches " +
            value_text(target, lo) + " to " + value_text(target, hi) + " (" + braced(over) +
            " from " + input_text(over, r.reach_lo_m) + " to " + input_text(over, r.reach_hi_m) +
            ")";
    if (!r.lo_reason.empty())
        text += "; below " + input_text(over, r.reach_lo_m) + ": " + r.lo_reason;
    if (!r.hi_reason.empty())
        text += "; above " + input_text(over, r.reach_hi_m) + ": " + r.hi_reason;
    return text;
}

// Where a search begins. While known is false, search ignores the other fields and uses the
// problem's guesses; log_slope stays 0 when no usable slope was found.
struct seek_start {
    double x[2] = {0, 0};
    double log_slope = 0;
    lines::pair_start pair;
    bool known = false;
};

// goals, bracket and guess run parallel to unknowns; with a single unknown the second bracket and
// guess are unused.
struct seek_problem {
    std::span<const input_id> unknowns;
    std::vector<lines::goal_value> goals;
    lines::dimension_bracket bracket[2];
    double guess[2];
};

// One search of the problem on the context's solver from the start; the solution's x.
lines::family_solution search(const seek_problem& q, const synthesis_context& c,
                              const trial_points& tp, solver_trials& trials,
                              const seek_start& from) {
    const bool field = c.solver == solver_kind::field;
    const lines::search_settings settings =
        field ? field_search_settings(c) : lines::search_settings{};
    const double probe = field ? field_probe : closed_probe;
    const std::string name0(traits_of(q.unknowns[0]).name);
    if (q.unknowns.size() == 1) {
        // Passing the point along with the section lets field options such as the top width follow
        // the unknown being searched.
        const lines::scalar_evaluator at = [&](double x) {
            const input_point p = tp.point(&x);
            return trials.at(tp.section(p), p);
        };
        const lines::dimension_start start{from.known ? from.x[0] : q.guess[0],
                                           from.known ? from.log_slope : 0, probe};
        return lines::solve_scalar(at, q.bracket[0], q.goals[0], name0, start, settings);
    }
    const lines::pair_evaluator at = [&](double x0, double x1) {
        const double x[2] = {x0, x1};
        const input_point p = tp.point(x);
        return trials.at(tp.section(p), p);
    };
    lines::pair_start start = from.pair;
    // Without a known start, the closed forms can afford the trial solves that pair_start_of makes
    // through the evaluator. On the field solver each would be a full solve, so the bare guesses
    // are used.
    if (!from.known) {
        start = field ? lines::pair_start{q.guess[0], q.guess[1]}
                      : lines::pair_start_of(at, q.goals[0], q.goals[1], q.guess[0], q.guess[1]);
    }
    return lines::solve_pair(at, q.bracket[0], q.bracket[1], q.goals[0], q.goals[1], name0,
                             std::string(traits_of(q.unknowns[1]).name), start, settings,
                             field ? field_probe : 1e-4);
}

// The closed forms' answer for the same problem, with their slope or Jacobian there: where
// a field search starts. Unknown where the closed forms cannot hold an input or find none.
seek_start closed_start(const seek_problem& q, const synthesis_context& c, const trial_points& tp,
                        double f_hz) {
    seek_start s;
    if (!c.line->closed) return s;
    // Each unknown must be in the goal_inputs table, since the lookup's result is dereferenced
    // unchecked.
    for (input_id u : q.unknowns)
        if (find_goal_input(u)->field_only) return s;
    // trials keeps a reference to this copy, so it has to be declared first and live as long.
    // Clearing on_solve keeps these extra solves out of the caller's progress count.
    synthesis_context closed = c;
    closed.solver = solver_kind::closed;
    closed.on_solve = {};
    solver_trials trials(closed, f_hz);
    // With one unknown, tp.point reads only the first entry, so the second argument can be any
    // number; the slope below passes 0.
    const lines::pair_evaluator at = [&](double x0, double x1) {
        const double x[2] = {x0, x1};
        const input_point p = tp.point(x);
        return trials.at(tp.section(p), p);
    };
    try {
        const lines::family_solution r = search(q, closed, tp, trials, s);
        if (r.status != lines::family_status::solved) return s;
        if (q.unknowns.size() == 1) {
            // Central difference in logarithms, between x/e^0.001 and x·e^0.001. A goal
            // proportional to 1/x gives ln b - ln a = -0.002, and over 0.002 a slope of -1.
            const double step = std::exp(closed_probe);
            const double a = q.goals[0].of(at(r.x[0] / step, 0));
            const double b = q.goals[0].of(at(r.x[0] * step, 0));
            s.log_slope = (std::log(b) - std::log(a)) / (2 * closed_probe);
            if (!std::isfinite(s.log_slope)) s.log_slope = 0;
        } else {
            s.pair = lines::pair_start_of(at, q.goals[0], q.goals[1], r.x[0], r.x[1]);
        }
        s.x[0] = r.x[0];
        s.x[1] = r.x[1];
        s.known = true;
    } catch (const lines::model_error&) {
        // A model error in the slope or Jacobian probes also discards the solution already found,
        // so the field search starts from the plain guesses instead of a half-filled start.
        return seek_start{};
    }
    return s;
}

} // namespace

std::variant<solved_point, std::string> seek_goal(std::span<const input_id> unknowns,
                                                  std::span<const input_id> targets,
                                                  const synthesis_context& c,
                                                  const lines::line_section& start,
                                                  const input_point& p, double f_hz) {
    const line_type_entry& e = *c.line;
    const input_point reference = guess_point(e, unknowns, p);
    // The top width limits the interval only for the field solver and a strip with thickness;
    // otherwise no limit is passed.
    const std::optional<double> top =
        c.solver == solver_kind::field && start.t_m > 0 ? c.field.top_width_m : std::nullopt;
    seek_problem q{unknowns, {}, {}, {}};
    for (std::size_t k = 0; k < unknowns.size(); ++k) {
        q.goals.push_back(goal_value_of(targets[k], e, p));
        q.bracket[k] = search_interval(e, unknowns[k], reference, top);
        // Written as a negation so that a NaN bound is refused too. It also ensures the ordered
        // bounds that std::clamp needs below.
        if (!(q.bracket[k].lo_m < q.bracket[k].hi_m))
            return braced(unknowns[k]) + ": nothing to search: its interval is empty here";
        q.guess[k] =
            std::clamp(value_of(reference, unknowns[k]), q.bracket[k].lo_m, q.bracket[k].hi_m);
    }
    const trial_points tp{unknowns, e, start, p};
    solver_trials trials(c, f_hz);
    try {
        const seek_start from =
            c.solver == solver_kind::field ? closed_start(q, c, tp, f_hz) : seek_start{};
        const lines::family_solution r = search(q, c, tp, trials, from);
        if (r.status != lines::family_status::solved)
            return failure_text(r, unknowns, targets, p, e.coupled);
        solved_point out;
        out.point = tp.point(r.x);
        out.section = tp.section(out.point);
        // The point and section are rebuilt from r.x just as in a trial, so the exact comparison
        // finds the solver if that trial is among the last four. Otherwise it is prepared again
        // and counted.
        out.solver = trials.solver_of(out.section, &out.point);
        if (!out.solver) {
            out.solver = make_solver(e, c.solver, out.section, c.options,
                                     field_options_at(c.field, out.point));
            ++trials.solves;
        }
        out.solves = trials.solves;
        return out;
    } catch (const lines::model_error& x) {
        return std::string(x.what());
    } catch (const std::bad_alloc&) {
        return std::string("not enough memory to solve this cross-section");
    }
}

} // namespace mline
