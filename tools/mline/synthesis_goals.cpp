#include "tools/mline/synthesis_goals.hpp"

#include <cmath>

#include "lines/brent_root.hpp"
#include "tools/mline/number_text.hpp"

namespace mline {

namespace {

// The bracket searched for a solved dimension, relative to --h.
constexpr double min_ratio = 1e-4;
constexpr double max_ratio = 1e4;
constexpr const char* bracket_text = "1e-4 to 1e4";

std::string option_name(input i) {
    return spec_of(i).option;
}

std::string six_digits(double v) {
    std::string s;
    append_six_digits(s, v);
    return s;
}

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

// What a 1-D solve matches: one value of the line's result at f.
using target_value = double (*)(const lines::line_result&);

double z0_of(const lines::line_result& r) {
    return r.modes[0].z0_ohm;
}
double z_diff_of(const lines::line_result& r) {
    return 2 * r.modes[1].z0_ohm;
}

// The line's value at the dimension x: a model error ends the solve.
double value_at(const synthesis_context& c, lines::line_spec s, input solved, double x, double f_hz,
                target_value value) {
    dimension(s, solved) = x;
    return value(make_solver(*c.line, c.solver, s, c.options)->at(f_hz));
}

// The lower end of the bracket of a solved dimension: above every value that a geometry
// rule keeps it above.
double lower_end(const synthesis_context& c, const lines::line_spec& s, input solved,
                 const point& p) {
    double lo = min_ratio * s.h_m;
    for (const geometry_rule& r : c.line->rules)
        if (r.larger == solved) lo = std::max(lo, at(p, r.smaller) * (1 + 1e-9));
    return lo;
}

// The dimension whose value equals the target: Brent's method on ln x, which the values
// of every type follow monotonically.
std::variant<lines::line_spec, std::string>
solve_one(const synthesis_context& c, lines::line_spec s, input solved, input target_input,
          const char* what, const point& p, double f_hz, target_value value) {
    const double target = at(p, target_input);
    const double lo = std::log(lower_end(c, s, solved, p));
    const double hi = std::log(max_ratio * s.h_m);
    auto residual = [&](double ln_x) {
        return value_at(c, s, solved, std::exp(ln_x), f_hz, value) - target;
    };
    const double f_lo = residual(lo);
    const double f_hi = residual(hi);
    if (!(f_lo * f_hi <= 0)) {
        const double a = f_lo + target, b = f_hi + target;
        const char* unit = spec_of(target_input).kind == quantity_kind::impedance ? " ohm" : "";
        std::string dim = option_name(solved).substr(2);
        return option_name(target_input) + " " + shortest(target) + unit +
               " cannot be reached: " + what + " reaches " + six_digits(std::min(a, b)) + unit +
               " to " + six_digits(std::max(a, b)) + unit + " (" +
               (solved == input::w ? std::string("W") : dim) + "/h from " + bracket_text + ")";
    }
    int iterations = 0;
    // 1e-13 on ln x is a relative tolerance of 1e-13 on the dimension.
    const double ln_x = lines::brent_root(residual, lo, hi, f_lo, f_hi, 1e-13, iterations);
    dimension(s, solved) = std::exp(ln_x);
    return s;
}

bool given(const run_inputs& in, input i) {
    return in.given(i);
}

} // namespace

std::variant<synthesis_plan, std::string> plan_synthesis(const line_type_entry& e,
                                                         const run_inputs& in) {
    const std::string line = "--line " + std::string(e.name);
    const bool coupled = lines::is_coupled(e.type);
    if (!coupled) {
        for (input i : {input::zdiff, input::z_even, input::z_odd, input::coupling})
            if (given(in, i)) return option_name(i) + ": only for a coupled line, not " + line;
        if (!given(in, input::z0)) return "--z0 is required";
        if (has(e.takes, input::g)) {
            const bool w = given(in, input::w), g = given(in, input::g);
            if (w == g) return line + ": give one of --w and --g, and synthesize solves the other";
            return synthesis_plan{synthesis_goal::z0, set_of(w ? input::g : input::w)};
        }
        if (given(in, input::w)) return "--w: synthesize solves the width; leave --w out";
        return synthesis_plan{synthesis_goal::z0, set_of(input::w)};
    }
    const bool zdiff = given(in, input::zdiff);
    const bool even_odd = given(in, input::z_even) || given(in, input::z_odd);
    const bool coupling = given(in, input::coupling);
    if (zdiff + even_odd + coupling != 1)
        return line + ": give one target: --zdiff, --z-even with --z-odd, or --coupling with --z0";
    if (zdiff) {
        if (given(in, input::z0)) return "--z0: not with --zdiff";
        const bool w = given(in, input::w), s = given(in, input::s);
        if (w == s) return "--zdiff: give one of --w and --s, and synthesize solves the other";
        return synthesis_plan{synthesis_goal::z_diff, set_of(w ? input::s : input::w)};
    }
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

std::variant<lines::line_spec, std::string> solve_point(const synthesis_plan& plan,
                                                        const synthesis_context& c,
                                                        lines::line_spec start, const point& p,
                                                        double f_hz) {
    try {
        switch (plan.goal) {
        case synthesis_goal::z0: {
            const input solved = has(plan.solves, input::g) ? input::g : input::w;
            return solve_one(c, start, solved, input::z0, "on this substrate the line", p, f_hz,
                             z0_of);
        }
        case synthesis_goal::z_diff: {
            const input solved = has(plan.solves, input::s) ? input::s : input::w;
            return solve_one(c, start, solved, input::zdiff, "on this substrate the pair", p, f_hz,
                             z_diff_of);
        }
        case synthesis_goal::z_even_odd:
        case synthesis_goal::coupling:
            break;
        }
        return std::string("synthesize of w and s together: not available yet");
    } catch (const lines::model_error& e) {
        return std::string(e.what());
    }
}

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
        out.coupling_error_db =
            20 * std::log10(std::fabs((ze - zo) / (ze + zo))) + std::fabs(at(p, input::coupling));
        break;
    }
    }
}

} // namespace mline
