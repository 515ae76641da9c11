#include "engine/synthesis_goals.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "engine/inputs/number_text.hpp"
#include "lines/family_synthesis.hpp"

namespace mline {

namespace {

std::string option_name(input_id i) {
    return "{" + std::string(traits_of(i).name) + "}";
}

lines::solved_dimension dimension_of(input_id i) {
    return i == input_id::s   ? lines::solved_dimension::s
           : i == input_id::g ? lines::solved_dimension::g
                              : lines::solved_dimension::w;
}

// Where a dimension is searched: the type's bracket relative to --h, no wider than 100
// times the spacing of the planes (no board line is wider, and the field solver's mesh grows
// with the ratio), above every value a geometry rule keeps it above; a strip's width stays
// above its top width (--w-top: the top of an etched strip is never the wider face).
lines::dimension_bracket limits_of(const synthesis_context& c, const lines::line_section& start,
                                   input_id d, const input_point& p) {
    const double spacing = c.line->buried ? start.h_m + start.t_m + start.h_above_m : start.h_m;
    lines::dimension_bracket b{c.line->search_lo * start.h_m,
                               std::min(c.line->search_hi * start.h_m, 100 * spacing)};
    for (const geometry_rule& r : c.line->rules)
        if (r.larger == d) b.lo_m = std::max(b.lo_m, value_of(p, r.smaller) * (1 + 1e-9));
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
    input_id dimension = input_id::w; // the one solved (w for a pair's two)
    lines::dimension_bracket w, s;
    lines::dimension_start from;
    lines::pair_start pair_from;
    lines::search_settings settings;
};

lines::family_solution run_goal(const synthesis_plan& plan, const lines::line_evaluator& evaluate,
                                const lines::line_section& start, const input_point& p,
                                const goal_search& g) {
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
    case synthesis_goal::coupling:
        break;
    }
    return lines::solve_coupler(evaluate, start, g.w, g.s, value_of(p, input_id::coupling),
                                value_of(p, input_id::z0), g.pair_from, g.settings);
}

// The value a one-dimensional goal solves for.
double goal_value(synthesis_goal g, const lines::line_result& r) {
    return g == synthesis_goal::z_diff ? 2 * r.modes[1].z0_ohm : r.modes[0].z0_ohm;
}

// The field solver's search starts from the closed forms' answer, with their slope (or
// Jacobian) there; where the closed forms have no answer, from the plain guess.
void start_from_closed_forms(const synthesis_plan& plan, const synthesis_context& c,
                             const lines::line_section& start, const input_point& p, double f_hz,
                             goal_search& g) {
    if (!c.line->closed) return;
    const lines::line_evaluator closed = [&](const lines::line_section& s) {
        return make_solver(*c.line, solver_kind::closed, s, c.options)->at(f_hz);
    };
    goal_search closed_search = g;
    closed_search.settings = {};
    lines::family_solution r;
    try {
        r = run_goal(plan, closed, start, p, closed_search);
    } catch (const lines::model_error&) {
        return;
    }
    const lines::line_section at = r.status == lines::family_status::solved ? r.section : start;
    if (plan.goal == synthesis_goal::z0 || plan.goal == synthesis_goal::z_diff) {
        if (r.status != lines::family_status::solved) return;
        const lines::solved_dimension d = dimension_of(g.dimension);
        lines::line_section guess = r.section;
        g.from.guess_m = lines::dimension_of(guess, d);
        const synthesis_goal goal = plan.goal;
        g.from.log_slope =
            lines::log_slope(closed, r.section, d,
                             [goal](const lines::line_result& x) { return goal_value(goal, x); });
        return;
    }
    lines::line_section guess = at;
    if (r.status != lines::family_status::solved) {
        guess.w_m = g.pair_from.w_m;
        guess.s_m = g.pair_from.s_m;
    }
    g.pair_from = lines::pair_start_at(closed, guess);
}

// The field solver's search: to a ten-thousandth of its accuracy (so that the six digits
// shown of a width are the root's), accepting a tenth where the mesh steps at the root; the
// end of the range where it holds found to 2 %.
lines::search_settings field_settings(const synthesis_context& c) {
    lines::search_settings s;
    const double a = c.field.solver.accuracy;
    s.value_tolerance = 1e-4 * a;
    s.accept_tolerance = 0.1 * a;
    s.x_tolerance = 1e-10;
    s.edge_tolerance = 0.02;
    s.max_evaluations = 40;
    return s;
}

// The solver of each cross-section tried, counted; the last few kept, so that the solved
// one need not be solved again.
class solver_trials {
  public:
    solver_trials(const synthesis_context& c, double f_hz) : c_(c), f_hz_(f_hz) {}

    lines::line_result operator()(const lines::line_section& s) {
        std::shared_ptr<const lines::line_solver> solver;
        try {
            solver = make_solver(*c_.line, c_.solver, s, c_.options, c_.field);
        } catch (const std::bad_alloc&) {
            throw lines::model_error("not enough memory to solve this cross-section");
        }
        ++solves;
        if (c_.on_solve) c_.on_solve();
        if (recent_.size() == 4) recent_.erase(recent_.begin());
        recent_.emplace_back(s, solver);
        return solver->at(f_hz_);
    }

    std::shared_ptr<const lines::line_solver> solver_of(const lines::line_section& s) const {
        for (const auto& [section, solver] : recent_)
            if (section == s) return solver;
        return nullptr;
    }

    int solves = 0;

  private:
    const synthesis_context& c_;
    double f_hz_;
    std::vector<std::pair<lines::line_section, std::shared_ptr<const lines::line_solver>>> recent_;
};

std::string bracket_text(const std::string& name, double lo_m, double hi_m, double h_m) {
    return " (" + name + "/h from " + six_digits(lo_m / h_m) + " to " + six_digits(hi_m / h_m) +
           ")";
}

// The message of a solve that found no dimension.
std::string failure_text(const lines::family_solution& r, const std::string& targets,
                         const char* what, input_id solved, double h_m,
                         std::optional<double> top_width_m) {
    if (r.status == lines::family_status::not_converged || r.quantity == "coupling")
        return targets + ": " + r.message;
    const bool ratio = r.quantity == "Ze/Zo";
    const char* unit = ratio ? "" : " ohm";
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
    if (d == input_id::w && top_width_m && std::fabs(r.reach_lo_m / *top_width_m - 1) < 1e-9)
        text += "; synthesis keeps the strip at least as wide as its top ({w-top})";
    return text;
}

bool given(const run_inputs& in, input_id i) {
    return in.given(i);
}

} // namespace

std::variant<synthesis_plan, std::string> plan_synthesis(const line_type_entry& e,
                                                         const run_inputs& in) {
    const std::string line = "{line} " + std::string(e.name);
    const bool coupled = e.coupled;
    if (!coupled) {
        for (input_id i : {input_id::zdiff, input_id::z_even, input_id::z_odd, input_id::coupling})
            if (given(in, i)) return option_name(i) + ": only for a coupled line, not " + line;
        if (!given(in, input_id::z0)) return "{z0} is required";
        if (has(e.takes, input_id::g)) {
            const bool w = given(in, input_id::w), g = given(in, input_id::g);
            if (w == g) return line + ": give one of {w} and {g}, and synthesize solves the other";
            return synthesis_plan{synthesis_goal::z0, set_of(w ? input_id::g : input_id::w)};
        }
        if (given(in, input_id::w)) return "{w}: synthesize solves the width; leave {w} out";
        return synthesis_plan{synthesis_goal::z0, set_of(input_id::w)};
    }
    const bool zdiff = given(in, input_id::zdiff);
    const bool even_odd = given(in, input_id::z_even) || given(in, input_id::z_odd);
    const bool coupling = given(in, input_id::coupling);
    if (zdiff + even_odd + coupling != 1)
        return line + ": give one target: {zdiff}, {z-even} with {z-odd}, or {coupling} with {z0}";
    // A pair coupled across its layers, not across a gap (broadside): synthesize solves its
    // width for a differential impedance.
    if (!has(e.takes, input_id::s)) {
        if (!zdiff) return line + ": synthesize takes {zdiff}, and solves {w}";
        if (given(in, input_id::z0)) return "{z0}: not with {zdiff}";
        if (given(in, input_id::w)) return "{w}: synthesize solves the width; leave {w} out";
        return synthesis_plan{synthesis_goal::z_diff, set_of(input_id::w)};
    }
    if (zdiff) {
        if (given(in, input_id::z0)) return "{z0}: not with {zdiff}";
        const bool w = given(in, input_id::w), s = given(in, input_id::s);
        if (w == s) return "{zdiff}: give one of {w} and {s}, and synthesize solves the other";
        return synthesis_plan{synthesis_goal::z_diff, set_of(w ? input_id::s : input_id::w)};
    }
    for (input_id i : {input_id::w, input_id::s})
        if (given(in, i))
            return option_name(i) + ": synthesize solves both {w} and {s} for " +
                   (coupling ? "{coupling}" : "{z-even} and {z-odd}") + "; leave " +
                   option_name(i) + " out";
    if (even_odd) {
        if (!given(in, input_id::z_even) || !given(in, input_id::z_odd))
            return "{z-even} and {z-odd} go together";
        if (given(in, input_id::z0)) return "{z0}: not with {z-even} and {z-odd}";
        return synthesis_plan{synthesis_goal::z_even_odd, set_of(input_id::w, input_id::s)};
    }
    if (!given(in, input_id::z0)) return "{coupling} needs {z0}, the coupler's impedance";
    return synthesis_plan{synthesis_goal::coupling, set_of(input_id::w, input_id::s)};
}

column_set goal_columns(synthesis_goal g) {
    switch (g) {
    case synthesis_goal::z0:
        return columns::z0_goal;
    case synthesis_goal::z_diff:
        return columns::z_diff_goal;
    case synthesis_goal::z_even_odd:
        return columns::z_even_odd_goal;
    case synthesis_goal::coupling:
        break;
    }
    return columns::coupling_goal;
}

std::variant<solved_point, std::string> solve_point(const synthesis_plan& plan,
                                                    const synthesis_context& c,
                                                    lines::line_section start, const input_point& p,
                                                    double f_hz) {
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
        if (!(ze > zo)) return targets + ": the even-mode impedance must be the higher";
        break;
    }
    case synthesis_goal::coupling:
        targets = "{coupling} " + shortest(value_of(p, input_id::coupling)) + " dB with {z0} " +
                  shortest(value_of(p, input_id::z0)) + " ohm";
        break;
    }
    g.w = limits_of(c, start, g.dimension, p);
    g.s = limits_of(c, start, input_id::s, p);
    const double guess = plain_guess(*c.line, start);
    g.from.guess_m = std::clamp(guess, g.w.lo_m, g.w.hi_m);
    g.pair_from.w_m = std::clamp(guess, g.w.lo_m, g.w.hi_m);
    g.pair_from.s_m = std::clamp(guess, g.s.lo_m, g.s.hi_m);
    if (c.solver == solver_kind::field) {
        g.settings = field_settings(c);
        start_from_closed_forms(plan, c, start, p, f_hz, g);
    }
    try {
        const lines::family_solution r = run_goal(plan, evaluate, start, p, g);
        if (r.status != lines::family_status::solved)
            return failure_text(r, targets, what, g.dimension, start.h_m,
                                c.solver == solver_kind::field && start.t_m > 0
                                    ? c.field.top_width_m
                                    : std::nullopt);
        solved_point out{r.section, trials.solver_of(r.section), 0};
        if (!out.solver) {
            out.solver = make_solver(*c.line, c.solver, r.section, c.options, c.field);
            ++trials.solves;
        }
        out.solves = trials.solves;
        return out;
    } catch (const lines::model_error& e) {
        return std::string(e.what());
    } catch (const std::bad_alloc&) {
        return std::string("not enough memory to solve this cross-section");
    }
}

void fill_residuals(synthesis_goal g, const input_point& p, const lines::line_result& r,
                    synthesis_residuals& out) {
    switch (g) {
    case synthesis_goal::z0:
        out.z0_error_ohm = r.modes[0].z0_ohm - value_of(p, input_id::z0);
        break;
    case synthesis_goal::z_diff:
        out.z_diff_error_ohm = 2 * r.modes[1].z0_ohm - value_of(p, input_id::zdiff);
        break;
    case synthesis_goal::z_even_odd:
        out.z_even_error_ohm = r.modes[0].z0_ohm - value_of(p, input_id::z_even);
        out.z_odd_error_ohm = r.modes[1].z0_ohm - value_of(p, input_id::z_odd);
        break;
    case synthesis_goal::coupling: {
        const double ze = r.modes[0].z0_ohm, zo = r.modes[1].z0_ohm;
        out.z0_error_ohm = std::sqrt(ze * zo) - value_of(p, input_id::z0);
        out.coupling_error_db = 20 * std::log10(std::fabs((ze - zo) / (ze + zo))) +
                                std::fabs(value_of(p, input_id::coupling));
        break;
    }
    }
}

} // namespace mline
