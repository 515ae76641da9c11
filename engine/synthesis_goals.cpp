#include "engine/synthesis_goals.hpp"

#include <algorithm>
#include <cmath>

#include "engine/inputs/number_text.hpp"
#include "lines/family_synthesis.hpp"

namespace mline {

namespace {

std::string option_name(input_id i) {
    return traits_of(i).option;
}

lines::solved_dimension dimension_of(input_id i) {
    return i == input_id::s   ? lines::solved_dimension::s
           : i == input_id::g ? lines::solved_dimension::g
                              : lines::solved_dimension::w;
}

// Where a dimension is searched: the type's bracket relative to --h, above every value a
// geometry rule keeps it above, and narrowed at either end to where the model holds (a
// model error or an impedance that is not finite at an end moves that end toward the
// middle, to the last point that holds).
struct search {
    input_id dimension;
    lines::dimension_bracket bracket;
    bool narrowed = false;
};

search search_for(const synthesis_context& c, const lines::line_evaluator& evaluate,
                  const lines::line_section& start, input_id d, const input_point& p) {
    search out{d, {c.line->search_lo * start.h_m, c.line->search_hi * start.h_m}};
    for (const geometry_rule& r : c.line->rules)
        if (r.larger == d && value_of(p, r.smaller) * (1 + 1e-9) > out.bracket.lo_m) {
            out.bracket.lo_m = value_of(p, r.smaller) * (1 + 1e-9);
            out.narrowed = true;
        }
    auto holds = [&](double x) {
        lines::line_section trial = start;
        lines::dimension_of(trial, dimension_of(d)) = x;
        try {
            const lines::line_result r = evaluate(trial);
            for (int m = 0; m < r.mode_count; ++m)
                if (!std::isfinite(r.modes[static_cast<std::size_t>(m)].z0_ohm)) return false;
            return true;
        } catch (const lines::model_error&) {
            return false;
        }
    };
    const double middle = std::sqrt(out.bracket.lo_m * out.bracket.hi_m);
    if (!holds(middle)) return out; // the solve itself gives the model's error
    for (double* end : {&out.bracket.lo_m, &out.bracket.hi_m}) {
        if (holds(*end)) continue;
        // Bisection on ln x between the failing end and a point that holds.
        double bad = std::log(*end), good = std::log(middle);
        for (int i = 0; i < 60 && std::fabs(bad - good) > 1e-9; ++i) {
            const double mid = (bad + good) / 2;
            (holds(std::exp(mid)) ? good : bad) = mid;
        }
        *end = std::exp(good);
        out.narrowed = true;
    }
    return out;
}

std::string bracket_text(const search& s, const line_type_entry& e, double h_m) {
    const std::string name = s.dimension == input_id::w ? "W" : option_name(s.dimension).substr(2);
    if (!s.narrowed && e.search_lo == 1e-4 && e.search_hi == 1e4)
        return " (" + name + "/h from 1e-4 to 1e4)";
    return " (" + name + "/h from " + six_digits(s.bracket.lo_m / h_m) + " to " +
           six_digits(s.bracket.hi_m / h_m) + ")";
}

// The message of a solve that found no dimension.
std::string failure_text(const lines::family_solution& r, const std::string& targets,
                         const char* what, const search& w, const search& s,
                         const line_type_entry& e, double h_m) {
    if (r.status == lines::family_status::not_converged || r.quantity == "coupling")
        return targets + ": " + r.message;
    const bool ratio = r.quantity == "Ze/Zo";
    const char* unit = ratio ? "" : " ohm";
    const double lo = std::min(r.value_at_lo, r.value_at_hi);
    const double hi = std::max(r.value_at_lo, r.value_at_hi);
    std::string text = targets + " cannot be reached: " + what;
    if (r.quantity == "sqrt(Ze Zo)" || ratio) text += "'s " + r.quantity;
    return text + " reaches " + six_digits(lo) + unit + " to " + six_digits(hi) + unit +
           bracket_text(ratio ? s : w, e, h_m);
}

bool given(const run_inputs& in, input_id i) {
    return in.given(i);
}

} // namespace

std::variant<synthesis_plan, std::string> plan_synthesis(const line_type_entry& e,
                                                         const run_inputs& in) {
    const std::string line = "--line " + std::string(e.name);
    const bool coupled = e.coupled;
    if (!coupled) {
        for (input_id i : {input_id::zdiff, input_id::z_even, input_id::z_odd, input_id::coupling})
            if (given(in, i)) return option_name(i) + ": only for a coupled line, not " + line;
        if (!given(in, input_id::z0)) return "--z0 is required";
        if (has(e.takes, input_id::g)) {
            const bool w = given(in, input_id::w), g = given(in, input_id::g);
            if (w == g) return line + ": give one of --w and --g, and synthesize solves the other";
            return synthesis_plan{synthesis_goal::z0, set_of(w ? input_id::g : input_id::w)};
        }
        if (given(in, input_id::w)) return "--w: synthesize solves the width; leave --w out";
        return synthesis_plan{synthesis_goal::z0, set_of(input_id::w)};
    }
    const bool zdiff = given(in, input_id::zdiff);
    const bool even_odd = given(in, input_id::z_even) || given(in, input_id::z_odd);
    const bool coupling = given(in, input_id::coupling);
    if (zdiff + even_odd + coupling != 1)
        return line + ": give one target: --zdiff, --z-even with --z-odd, or --coupling with --z0";
    if (zdiff) {
        if (given(in, input_id::z0)) return "--z0: not with --zdiff";
        const bool w = given(in, input_id::w), s = given(in, input_id::s);
        if (w == s) return "--zdiff: give one of --w and --s, and synthesize solves the other";
        return synthesis_plan{synthesis_goal::z_diff, set_of(w ? input_id::s : input_id::w)};
    }
    for (input_id i : {input_id::w, input_id::s})
        if (given(in, i))
            return option_name(i) + ": synthesize solves both --w and --s for " +
                   (coupling ? "--coupling" : "--z-even and --z-odd") + "; leave " +
                   option_name(i) + " out";
    if (even_odd) {
        if (!given(in, input_id::z_even) || !given(in, input_id::z_odd))
            return "--z-even and --z-odd go together";
        if (given(in, input_id::z0)) return "--z0: not with --z-even and --z-odd";
        return synthesis_plan{synthesis_goal::z_even_odd, set_of(input_id::w, input_id::s)};
    }
    if (!given(in, input_id::z0)) return "--coupling needs --z0, the coupler's impedance";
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

std::variant<lines::line_section, std::string> solve_point(const synthesis_plan& plan,
                                                           const synthesis_context& c,
                                                           lines::line_section start,
                                                           const input_point& p, double f_hz) {
    const lines::line_evaluator evaluate = [&](const lines::line_section& s) {
        return make_solver(*c.line, c.solver, s, c.options, c.field)->at(f_hz);
    };
    const double h = start.h_m;
    try {
        lines::family_solution r;
        std::string targets;
        const char* what = "on this substrate the pair";
        search w{input_id::w, {}}, s{input_id::s, {}};
        switch (plan.goal) {
        case synthesis_goal::z0: {
            w = search_for(c, evaluate, start,
                           has(plan.solves, input_id::g) ? input_id::g : input_id::w, p);
            targets = "--z0 " + shortest(value_of(p, input_id::z0)) + " ohm";
            what = "on this substrate the line";
            r = lines::solve_single_z0(evaluate, start, dimension_of(w.dimension), w.bracket,
                                       value_of(p, input_id::z0));
            break;
        }
        case synthesis_goal::z_diff: {
            w = search_for(c, evaluate, start,
                           has(plan.solves, input_id::s) ? input_id::s : input_id::w, p);
            targets = "--zdiff " + shortest(value_of(p, input_id::zdiff)) + " ohm";
            r = lines::solve_differential(evaluate, start, dimension_of(w.dimension), w.bracket,
                                          value_of(p, input_id::zdiff));
            break;
        }
        case synthesis_goal::z_even_odd:
        case synthesis_goal::coupling: {
            // The width's bracket where the model holds at the narrowest and the widest gap
            // searched, the gap's at the middle width.
            lines::line_section middle = start;
            middle.w_m = std::sqrt(c.line->search_lo * c.line->search_hi) * h;
            s = search_for(c, evaluate, middle, input_id::s, p);
            auto width_search_at = [&](double gap) {
                lines::line_section at_gap = start;
                at_gap.s_m = gap;
                return search_for(c, evaluate, at_gap, input_id::w, p);
            };
            w = width_search_at(s.bracket.lo_m);
            const search wide = width_search_at(s.bracket.hi_m);
            w.bracket.lo_m = std::max(w.bracket.lo_m, wide.bracket.lo_m);
            w.bracket.hi_m = std::min(w.bracket.hi_m, wide.bracket.hi_m);
            w.narrowed = w.narrowed || wide.narrowed;
            if (plan.goal == synthesis_goal::z_even_odd) {
                const double ze = value_of(p, input_id::z_even), zo = value_of(p, input_id::z_odd);
                targets = "--z-even " + shortest(ze) + " ohm with --z-odd " + shortest(zo) + " ohm";
                if (!(ze > zo)) return targets + ": the even-mode impedance must be the higher";
                r = lines::solve_even_odd(evaluate, start, w.bracket, s.bracket, ze, zo);
            } else {
                targets = "--coupling " + shortest(value_of(p, input_id::coupling)) +
                          " dB with --z0 " + shortest(value_of(p, input_id::z0)) + " ohm";
                r = lines::solve_coupler(evaluate, start, w.bracket, s.bracket,
                                         value_of(p, input_id::coupling),
                                         value_of(p, input_id::z0));
            }
            break;
        }
        }
        if (r.status == lines::family_status::solved) return r.section;
        return failure_text(r, targets, what, w, s, *c.line, h);
    } catch (const lines::model_error& e) {
        return std::string(e.what());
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
