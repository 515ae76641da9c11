#include "tools/mline/commands/stackup_synthesis.hpp"

#include <cmath>
#include <deque>
#include <functional>

#include "engine/inputs/number_text.hpp"
#include "lines/constants.hpp"
#include "numerics/brent_root.hpp"
#include "tools/mline/commands/stackup_values.hpp"

namespace mline {

namespace {

const stackup_goal_kind goal_kinds[] = {
    {input_id::z0, "z0", "ohm", "_ohm", 1},
    {input_id::zdiff, "z_diff", "ohm", "_ohm", 2},
    {input_id::z_even, "z_even", "ohm", "_ohm", 2},
    {input_id::z_odd, "z_odd", "ohm", "_ohm", 2},
    {input_id::z_common, "z_common", "ohm", "_ohm", 2},
    {input_id::eeff, "eeff", "", "", 0},
    {input_id::delay, "delay", "s/m", "_s_per_m", 0},
};

// The mode a target of εeff or delay takes: a single strip's, or a pair's odd mode (the one
// whose voltages have opposite signs), as a line type's pair takes it.
double targeted_eeff(const std::vector<keyed_value>& values) {
    std::vector<double> pattern; // the first mode's voltages
    for (const keyed_value& v : values)
        if (v.key.rfind("v_mode1_", 0) == 0) pattern.push_back(v.value);
    const bool odd_first = pattern.size() == 2 && pattern[0] * pattern[1] < 0;
    return value_of_key(values, pattern.size() == 2 && !odd_first ? "eeff_mode2" : "eeff_mode1");
}

// The widest search: the parameter from a hundredth of its value to a hundred times it.
constexpr double search_span = 100;

// One cross-section solved at the goals' parameters, or why not.
struct seek_point {
    std::vector<double> xs;
    std::vector<double> achieved;
    std::optional<fields::cross_section> cs;
    std::optional<fields::field_solution> solution;
    std::string error;
};

struct goal_seek {
    const stackup_model& model;
    const std::vector<parameter_setting>& set;
    const std::vector<stackup_goal>& goals;
    double f_hz;
    const fields::solve_options& solver;
    const std::string& file;
    int solves = 0;
    std::deque<seek_point> recent; // the last few solved, Brent's answer among them

    const seek_point& at(const std::vector<double>& xs) {
        for (const seek_point& p : recent)
            if (p.xs == xs) return p;
        seek_point p;
        p.xs = xs;
        std::vector<parameter_setting> s = set;
        for (std::size_t k = 0; k < goals.size(); ++k) {
            const dimension d = model.parameters()[goals[k].parameter].kind;
            s.push_back({goals[k].parameter, xs[k], d != dimension::plain});
        }
        auto made = model.cross_section_at(s);
        if (auto* e = std::get_if<parse_error>(&made)) p.error = e->message;
        try {
            if (p.error.empty()) {
                p.cs = std::move(std::get<fields::cross_section>(made));
                fields::validate(*p.cs);
                ++solves;
                p.solution.emplace(*p.cs, solver);
                const std::vector<keyed_value> values =
                    values_at(signal_names(*p.cs), p.solution->at(f_hz), 0, 0);
                for (const stackup_goal& g : goals)
                    p.achieved.push_back(achieved_value(*g.kind, values));
            }
        } catch (const std::exception& e) {
            p.error = file + ": " + e.what();
        }
        recent.push_back(std::move(p));
        if (recent.size() > 4) recent.pop_front();
        return recent.back();
    }

    std::string name(std::size_t k) const { return model.parameters()[goals[k].parameter].name; }
    // Goal k solved by its parameter, the goals below it solved inside each of its steps;
    // xs holds the parameters above it. The point solved, or its error.
    seek_point solve(std::size_t k, std::vector<double> xs) {
        const stackup_goal& g = goals[k];
        std::string inner_error;
        // The residual at x: the goals below solved first.
        auto residual = [&](double x) -> std::optional<double> {
            xs[k] = x;
            const auto of = [&](const seek_point& p) -> std::optional<double> {
                if (!p.error.empty()) {
                    inner_error = p.error;
                    return std::nullopt;
                }
                return p.achieved[k] - g.value;
            };
            return k == 0 ? of(at(xs)) : of(solve(k - 1, xs));
        };
        const double x0 = xs[k];
        if (!(x0 > 0))
            return failed(name(k) + " is " + shortest(x0) +
                          ": a solve searches from a value above zero");
        const std::optional<double> r0 = residual(x0);
        if (!r0) return failed(inner_error);
        double low_seen = g.value + *r0, high_seen = low_seen, x_low = x0, x_high = x0;
        std::optional<std::pair<double, double>> bracket;
        std::pair<double, double> bracket_r;
        // Outwards from x0, up then down, in steps that grow, until the residual's sign turns.
        for (int direction : {1, -1}) {
            double x = x0, r = *r0, step = 1.1;
            while (!bracket) {
                const double next = direction > 0 ? x * step : x / step;
                if (next > x0 * search_span || next < x0 / search_span) break;
                const std::optional<double> rn = residual(next);
                if (!rn) break;
                low_seen = std::min(low_seen, g.value + *rn);
                high_seen = std::max(high_seen, g.value + *rn);
                x_low = std::min(x_low, next);
                x_high = std::max(x_high, next);
                if ((*rn > 0) != (r > 0) || *rn == 0) {
                    bracket = {x, next};
                    bracket_r = {r, *rn};
                    break;
                }
                x = next;
                r = *rn;
                step = std::min(step * step, 2.0);
            }
            if (bracket) break;
        }
        if (!bracket) {
            const bool length = model.parameters()[g.parameter].kind != dimension::plain;
            return failed("{" + std::string(traits_of(g.kind->target).name) + "} " +
                          shortest(g.value) + (*g.kind->unit ? " " : "") + g.kind->unit +
                          " is out of reach: " + name(k) + " from " + six_digits(x_low) + " to " +
                          six_digits(x_high) + (length ? " m" : "") + " gives " +
                          six_digits(low_seen) + " to " + six_digits(high_seen) +
                          (*g.kind->unit ? " " : "") + g.kind->unit);
        }
        int iterations = 0;
        const auto root = numerics::brent_root(
            [&](double x) {
                const auto r = residual(x);
                return r ? *r : NAN;
            },
            bracket->first, bracket->second, bracket_r.first, bracket_r.second, 1e-7 * x0,
            iterations, 100);
        if (!root)
            return failed(inner_error.empty() ? name(k) + ": the solve did not converge"
                                              : inner_error);
        xs[k] = *root;
        return k == 0 ? at(xs) : solve(k - 1, xs);
    }

    static seek_point failed(std::string why) {
        seek_point p;
        p.error = std::move(why);
        return p;
    }
};

} // namespace

const stackup_goal_kind* stackup_goal_of(input_id target) {
    for (const stackup_goal_kind& k : goal_kinds)
        if (k.target == target) return &k;
    return nullptr;
}

std::string stackup_goal_names() {
    return "{z0} (one signal), {zdiff}, {zcommon}, {z-even} or {z-odd} (a pair), {eeff} or "
           "{delay} (a strip's, or a pair's odd mode's)";
}

double achieved_value(const stackup_goal_kind& kind, const std::vector<keyed_value>& values) {
    switch (kind.target) {
    case input_id::z0:
        return value_of_key(values, "z_mode1_ohm");
    case input_id::zdiff:
        return value_of_key(values, "z_diff_ohm");
    case input_id::z_even:
        return 2 * value_of_key(values, "z_common_ohm");
    case input_id::z_odd:
        return value_of_key(values, "z_diff_ohm") / 2;
    case input_id::z_common:
        return value_of_key(values, "z_common_ohm");
    case input_id::eeff:
        return targeted_eeff(values);
    case input_id::delay:
        return std::sqrt(targeted_eeff(values)) / lines::speed_of_light_m_per_s;
    default:
        return NAN;
    }
}

solved_stackup solve_stackup(const stackup_model& model, const std::vector<parameter_setting>& set,
                             const std::vector<stackup_goal>& goals, double f_hz,
                             const fields::solve_options& solver, const std::string& file) {
    goal_seek seek{model, set, goals, f_hz, solver, file, 0, {}};
    const std::vector<double> start = model.parameter_values_at(set);
    std::vector<double> xs;
    for (const stackup_goal& g : goals)
        xs.push_back(start[g.parameter]);
    seek_point p = seek.solve(goals.size() - 1, xs);
    solved_stackup out;
    out.solves = seek.solves;
    out.error = p.error;
    if (!p.error.empty()) return out;
    for (std::size_t k = 0; k < goals.size(); ++k) {
        const dimension d = model.parameters()[goals[k].parameter].kind;
        out.solved.push_back({goals[k].parameter, p.xs[k], d != dimension::plain});
    }
    out.cs = std::move(p.cs);
    out.solution = std::move(p.solution);
    out.achieved = p.achieved;
    return out;
}

} // namespace mline
