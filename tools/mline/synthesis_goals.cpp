/*
 * Decides which dimensions a synthesis has to find and finds them by root search. plan_synthesis
 * checks the combination of given options and returns a goal with the set of solved inputs;
 * solve_point takes that plan for each point and returns the completed line_spec or a message. One
 * unknown needs a single search, while width and gap together need a search for the width nested
 * in a search for the gap. fill_residuals then measures a line's result against the same targets,
 * so its formulas must stay in step with those of solve_point.
 */
#include "tools/mline/synthesis_goals.hpp"

#include <cmath>
#include <optional>

#include "lines/brent_root.hpp"
#include "tools/mline/number_text.hpp"

namespace mline {

namespace {

// The bracket searched for a solved dimension, relative to --h.
constexpr double min_ratio = 1e-4;
constexpr double max_ratio = 1e4;
// This text appears in the messages and is not derived from the two ratios, so it must be changed
// together with them.
constexpr const char* bracket_text = "1e-4 to 1e4";

std::string option_name(input i) {
    return spec_of(i).option;
}

std::string six_digits(double v) {
    std::string s;
    append_six_digits(s, v);
    return s;
}

// Returns a reference into s, so the caller can both read and set the field. Any input other than
// s and g selects the width.
double& dimension(lines::line_spec& s, input i) {
    switch (i) {
    case input::s:
        return s.s_m;
    case input::g:
        return s.g_m;
    default:
        return s.w_m;
    }
}

// The line's result with the dimension x: a model error ends the solve.
lines::line_result result_with(const synthesis_context& c, lines::line_spec s, input solved,
                               double x, double f_hz) {
    // s is this function's own copy, so the trial value does not reach the caller's line.
    dimension(s, solved) = x;
    // A solver is built for every trial, because the geometry differs each time; this makes an
    // evaluation costly and the nested search of solve_pair more so.
    return make_solver(*c.line, c.solver, s, c.options)->at(f_hz);
}

// The lower end of the bracket of a solved dimension: above every value that a geometry
// rule keeps it above.
double lower_end(const synthesis_context& c, const lines::line_spec& s, input solved,
                 const point& p) {
    double lo = min_ratio * s.h_m;
    // The factor 1 + 1e-9 puts the bracket just above the smaller dimension, so that its first
    // trial does not break the rule by being equal. The largest such bound wins.
    for (const geometry_rule& r : c.line->rules)
        if (r.larger == solved) lo = std::max(lo, at(p, r.smaller) * (1 + 1e-9));
    return lo;
}

// A root of value(x) - target over x in [lo, hi], by Brent's method on ln x: the values of
// every type follow each dimension monotonically. Empty when the target lies outside the
// values at the two ends, which it then gives, or when the method did not converge.
struct log_root {
    // Set only when the search converged. Empty with bracketed true means no convergence; empty
    // with bracketed false means that the target is out of reach.
    std::optional<double> x;
    // The values themselves, not their distances from the target, because reach_text shows them to
    // the user.
    double value_lo, value_hi;
    bool bracketed = false; // the target lies between the values at the ends
    int iterations = 0;
};
template <class Value>
log_root root_on_log(Value&& value, double lo, double hi, double target) {
    // The bracket spans up to eight decades, and a logarithm gives each of them equal weight. Both
    // ends must be positive.
    const double ln_lo = std::log(lo), ln_hi = std::log(hi);
    auto residual = [&](double ln_x) { return value(std::exp(ln_x)) - target; };
    const double f_lo = residual(ln_lo);
    const double f_hi = residual(ln_hi);
    log_root r{std::nullopt, f_lo + target, f_hi + target};
    // A product of zero means that an end is itself the root, which counts as bracketed. The
    // negated test also turns away a NaN at either end, which ratio_at uses to report failure. For
    // a target of 50 and end values of 300 and 5, the residuals are 250 and -45, so the search
    // goes on.
    if (!(f_lo * f_hi <= 0)) return r;
    r.bracketed = true;
    // 1e-13 on ln x is a relative tolerance of 1e-13 on the dimension.
    const std::optional<double> ln_x =
        lines::brent_root(residual, ln_lo, ln_hi, f_lo, f_hi, 1e-13, r.iterations);
    if (ln_x) r.x = std::exp(*ln_x);
    return r;
}

// Why a bracketed root was not found.
std::string unconverged_text(input solved, const log_root& r) {
    return option_name(solved) + " did not converge: Brent's method stopped after " +
           std::to_string(r.iterations) + " evaluations without meeting its tolerance";
}

// The value may fall as the dimension grows, so the ends are put in order before they are shown.
std::string reach_text(const log_root& r, const char* unit) {
    return six_digits(std::min(r.value_lo, r.value_hi)) + unit + " to " +
           six_digits(std::max(r.value_lo, r.value_hi)) + unit;
}

// The substr drops the dashes of the option, giving "W/h from ..." for the width and "s/h from
// ..." for --s.
std::string bracket_of(input solved) {
    return " (" + (solved == input::w ? std::string("W") : option_name(solved).substr(2)) +
           "/h from " + bracket_text + ")";
}

// One dimension for one value of the result.
template <class Value>
std::variant<lines::line_spec, std::string>
solve_one(const synthesis_context& c, lines::line_spec s, input solved, input target_input,
          const char* what, const point& p, double f_hz, Value&& value) {
    // The target and the value function must be the same quantity in the same unit; the messages
    // below take it to be in ohms.
    const double target = at(p, target_input);
    const log_root r =
        root_on_log([&](double x) { return value(result_with(c, s, solved, x, f_hz)); },
                    lower_end(c, s, solved, p), max_ratio * s.h_m, target);
    // This case must be told apart from the next one: here the target does lie within reach, so a
    // message giving the reachable range would mislead.
    if (!r.x && r.bracketed)
        return option_name(target_input) + " " + shortest(target) +
               " ohm: " + unconverged_text(solved, r);
    if (!r.x)
        return option_name(target_input) + " " + shortest(target) +
               " ohm cannot be reached: " + what + " reaches " + reach_text(r, " ohm") +
               bracket_of(solved);
    dimension(s, solved) = *r.x;
    return s;
}

// w and s together for an impedance sqrt(Ze Zo) and a ratio Ze/Zo: for each s the width
// that gives the impedance, and s for the ratio, which falls as the strips part.
std::variant<lines::line_spec, std::string> solve_pair(const synthesis_context& c,
                                                       lines::line_spec s, const point& p,
                                                       double f_hz, double z0_ohm, double ratio,
                                                       const std::string& targets) {
    // The geometric mean of the two mode impedances, the quantity that the inner search holds at
    // z0_ohm.
    auto z0_of = [](const lines::line_result& r) {
        return std::sqrt(r.modes[0].z0_ohm * r.modes[1].z0_ohm);
    };
    // Keeps the first failure of the inner search, since the outer search sees no more than a NaN.
    std::string inner_failure;
    // The inner search: the width that gives z0_ohm at a fixed gap. The lower end is worked out
    // for w, so the geometry rules on the width apply at each gap.
    auto width_for = [&](double gap) -> std::optional<double> {
        lines::line_spec g = s;
        g.s_m = gap;
        const log_root r =
            root_on_log([&](double w) { return z0_of(result_with(c, g, input::w, w, f_hz)); },
                        lower_end(c, g, input::w, p), max_ratio * g.h_m, z0_ohm);
        if (!r.x && inner_failure.empty())
            inner_failure = r.bracketed ? targets + ": at --s " + shortest(gap) + " m " +
                                              unconverged_text(input::w, r)
                                        : targets + " cannot be reached: at --s " + shortest(gap) +
                                              " m the pair's sqrt(Ze Zo) reaches " +
                                              reach_text(r, " ohm") + bracket_of(input::w);
        return r.x;
    };
    // The function of the outer search. Each call runs a complete width search and then evaluates
    // the pair once more at the width found.
    auto ratio_at = [&](double gap) -> double {
        const std::optional<double> w = width_for(gap);
        // A NaN at either end of the outer bracket makes root_on_log return unbracketed, and the
        // text saved in inner_failure then explains why.
        if (!w) return NAN;
        lines::line_spec g = s;
        g.s_m = gap;
        const lines::line_result r = result_with(c, g, input::w, *w, f_hz);
        return r.modes[0].z0_ohm / r.modes[1].z0_ohm;
    };
    const log_root r =
        root_on_log(ratio_at, lower_end(c, s, input::s, p), max_ratio * s.h_m, ratio);
    if (!r.x) {
        // The inner reason goes first: after a NaN the outer end values are no use in a message
        // about the reach of Ze/Zo.
        if (!inner_failure.empty()) return inner_failure;
        if (r.bracketed) return targets + ": " + unconverged_text(input::s, r);
        return targets + " cannot be reached: at sqrt(Ze Zo) " + six_digits(z0_ohm) +
               " ohm the pair's Ze/Zo reaches " + reach_text(r, "") + bracket_of(input::s);
    }
    // The outer root carries only the gap, so the width belonging to it is solved again.
    s.s_m = *r.x;
    s.w_m = *width_for(s.s_m);
    return s;
}

bool given(const run_inputs& in, input i) {
    return in.given(i);
}

} // namespace

// Looks only at which options are given, not at their values, so one plan serves all points of a
// sweep. A returned string is the message for the user.
std::variant<synthesis_plan, std::string> plan_synthesis(const line_type_entry& e,
                                                         const run_inputs& in) {
    const std::string line = "--line " + std::string(e.name);
    const bool coupled = lines::is_coupled(e.type);
    if (!coupled) {
        // Targets for a pair are refused before the missing --z0 is reported, so the user hears
        // about the option that does not fit the line.
        for (input i : {input::zdiff, input::z_even, input::z_odd, input::coupling})
            if (given(in, i)) return option_name(i) + ": only for a coupled line, not " + line;
        if (!given(in, input::z0)) return "--z0 is required";
        if (has(e.takes, input::g)) {
            const bool w = given(in, input::w), g = given(in, input::g);
            // Equal flags mean that both or neither were given, which leaves no unknown or two
            // unknowns for one target.
            if (w == g) return line + ": give one of --w and --g, and synthesize solves the other";
            return synthesis_plan{synthesis_goal::z0, set_of(w ? input::g : input::w)};
        }
        if (given(in, input::w)) return "--w: synthesize solves the width; leave --w out";
        return synthesis_plan{synthesis_goal::z0, set_of(input::w)};
    }
    const bool zdiff = given(in, input::zdiff);
    // Either option is enough to select this target, so that one given alone gets the specific
    // message further down and not the general one.
    const bool even_odd = given(in, input::z_even) || given(in, input::z_odd);
    const bool coupling = given(in, input::coupling);
    // The three flags add up as 0 or 1 each, so the test refuses both no target and several at
    // once.
    if (zdiff + even_odd + coupling != 1)
        return line + ": give one target: --zdiff, --z-even with --z-odd, or --coupling with --z0";
    if (zdiff) {
        if (given(in, input::z0)) return "--z0: not with --zdiff";
        const bool w = given(in, input::w), s = given(in, input::s);
        if (w == s) return "--zdiff: give one of --w and --s, and synthesize solves the other";
        return synthesis_plan{synthesis_goal::z_diff, set_of(w ? input::s : input::w)};
    }
    // Two targets fix both dimensions, so a given width or gap would leave the pair
    // overdetermined.
    for (input i : {input::w, input::s})
        if (given(in, i))
            return option_name(i) + ": synthesize solves both --w and --s for " +
                   (coupling ? "--coupling" : "--z-even and --z-odd") + "; leave " +
                   option_name(i) + " out";
    if (even_odd) {
        if (!given(in, input::z_even) || !given(in, input::z_odd))
            return "--z-even and --z-odd go together";
        if (given(in, input::z0)) return "--z0: not with --z-even and --z-odd";
        return synthesis_plan{synthesis_goal::z_even_odd, set_of(input::w, input::s)};
    }
    if (!given(in, input::z0)) return "--coupling needs --z0, the coupler's impedance";
    return synthesis_plan{synthesis_goal::coupling, set_of(input::w, input::s)};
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

// start supplies the dimensions that are not solved; the solved ones are overwritten. Each
// result_with call below may throw a model_error, which becomes the returned message here.
std::variant<lines::line_spec, std::string> solve_point(const synthesis_plan& plan,
                                                        const synthesis_context& c,
                                                        lines::line_spec start, const point& p,
                                                        double f_hz) {
    try {
        switch (plan.goal) {
        case synthesis_goal::z0: {
            const input solved = has(plan.solves, input::g) ? input::g : input::w;
            return solve_one(c, start, solved, input::z0, "on this substrate the line", p, f_hz,
                             [](const lines::line_result& r) { return r.modes[0].z0_ohm; });
        }
        case synthesis_goal::z_diff: {
            const input solved = has(plan.solves, input::s) ? input::s : input::w;
            // The differential impedance is twice that of the odd mode, modes[1]: a --zdiff of 100
            // asks for an odd-mode impedance of 50.
            return solve_one(c, start, solved, input::zdiff, "on this substrate the pair", p, f_hz,
                             [](const lines::line_result& r) { return 2 * r.modes[1].z0_ohm; });
        }
        case synthesis_goal::z_even_odd: {
            const double ze = at(p, input::z_even), zo = at(p, input::z_odd);
            const std::string targets =
                "--z-even " + shortest(ze) + " ohm with --z-odd " + shortest(zo) + " ohm";
            // Equal impedances are refused too, as the ratio has to be above 1.
            if (!(ze > zo)) return targets + ": the even-mode impedance must be the higher";
            // For 60 and 40 ohm the search aims at an impedance of 48.99 and a ratio of 1.5.
            return solve_pair(c, start, p, f_hz, std::sqrt(ze * zo), ze / zo, targets);
        }
        case synthesis_goal::coupling: {
            // The sign of the coupling is dropped, so 20 and -20 dB mean the same. Both give k =
            // 0.1 and a ratio Ze/Zo of 1.1 / 0.9, about 1.222.
            const double k = std::pow(10.0, -std::fabs(at(p, input::coupling)) / 20);
            return solve_pair(c, start, p, f_hz, at(p, input::z0), (1 + k) / (1 - k),
                              "--coupling " + shortest(at(p, input::coupling)) + " dB with --z0 " +
                                  shortest(at(p, input::z0)) + " ohm");
        }
        }
        return std::string("no synthesis goal");
    } catch (const lines::model_error& e) {
        return std::string(e.what());
    }
}

// Each error is the achieved value minus the target. Only the fields of the given goal are
// written; the others keep what the caller put there.
void fill_residuals(synthesis_goal g, const point& p, const lines::line_result& r,
                    synthesis_residuals& out) {
    switch (g) {
    case synthesis_goal::z0:
        out.z0_error_ohm = r.modes[0].z0_ohm - at(p, input::z0);
        break;
    case synthesis_goal::z_diff:
        out.z_diff_error_ohm = 2 * r.modes[1].z0_ohm - at(p, input::zdiff);
        break;
    case synthesis_goal::z_even_odd:
        out.z_even_error_ohm = r.modes[0].z0_ohm - at(p, input::z_even);
        out.z_odd_error_ohm = r.modes[1].z0_ohm - at(p, input::z_odd);
        break;
    case synthesis_goal::coupling: {
        const double ze = r.modes[0].z0_ohm, zo = r.modes[1].z0_ohm;
        out.z0_error_ohm = std::sqrt(ze * zo) - at(p, input::z0);
        // The logarithm is negative for a ratio below 1 and the target enters as a magnitude, so
        // the sum is zero when they agree. A ratio of 0.11 against 20 dB gives -19.17 + 20 = 0.83,
        // positive for a coupling stronger than asked.
        out.coupling_error_db =
            20 * std::log10(std::fabs((ze - zo) / (ze + zo))) + std::fabs(at(p, input::coupling));
        break;
    }
    }
}

} // namespace mline
