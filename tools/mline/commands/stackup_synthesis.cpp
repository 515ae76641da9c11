#include "tools/mline/commands/stackup_synthesis.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <functional>

#include "engine/inputs/number_text.hpp"
#include "lines/constants.hpp"
#include "lines/family_synthesis.hpp"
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
    // The value of goal k at the parameters xs: a cross-section that cannot be made or
    // solved ends the range searched there (lines::family_synthesis).
    double value(std::size_t k, const std::vector<double>& xs) {
        const seek_point& p = at(xs);
        if (!p.error.empty()) throw lines::model_error(p.error);
        return p.achieved[k];
    }

    // The goals solved together by their parameters (lines::family_synthesis: secant steps on
    // the logarithms from the file's values, the slope probed 10 % away, then Brent's root;
    // two by Broyden's method), each parameter within a hundredth and 100 times its value:
    // met to a hundredth of the field solver's accuracy, or, where the mesh's steps at the
    // root stop the search (a parameter within 1e-7 of itself), to the accuracy. The point
    // solved, or its error.
    seek_point solve(std::vector<double> xs) {
        lines::search_settings settings;
        settings.value_tolerance = 1e-2 * solver.accuracy;
        settings.accept_tolerance = solver.accuracy;
        settings.x_tolerance = 1e-7;
        settings.edge_tolerance = 0.02;
        settings.max_evaluations = 40;
        constexpr double probe = 0.1;
        for (std::size_t k = 0; k < goals.size(); ++k)
            if (!(xs[k] > 0))
                return failed(name(k) + " is " + shortest(xs[k]) +
                              ": a solve searches from a value above zero");
        const auto bracket = [&](std::size_t k) {
            return lines::dimension_bracket{xs[k] / search_span, xs[k] * search_span};
        };
        lines::family_solution r;
        try {
            if (goals.size() == 1) {
                const lines::scalar_value v = [&](double x) { return value(0, {x}); };
                r = lines::solve_scalar_value(v, bracket(0), quantity(0), goals[0].value, name(0),
                                              {xs[0], 0, probe}, settings);
            } else {
                const lines::pair_values v = [&](double x0, double x1) {
                    const std::vector<double> at_x{x0, x1};
                    return std::array<double, 2>{value(0, at_x), value(1, at_x)};
                };
                const lines::pair_goals g{{quantity(0), quantity(1)},
                                          {goals[0].value, goals[1].value},
                                          {name(0), name(1)}};
                r = lines::solve_pair_values(v, bracket(0), bracket(1), g, {xs[0], xs[1]}, settings,
                                             probe);
            }
        } catch (const lines::model_error& e) {
            return failed(e.what());
        }
        if (r.status == lines::family_status::out_of_reach) return failed(out_of_reach(r));
        if (r.status != lines::family_status::solved)
            return failed(name(goals.size() - 1) + ": the solve did not converge");
        for (std::size_t k = 0; k < goals.size(); ++k)
            xs[k] = r.x[k];
        return at(xs);
    }

    std::string quantity(std::size_t k) const { return goals[k].kind->key; }

    // The last goal's values over the span of its parameter searched (the first met at each
    // of a pair's).
    std::string out_of_reach(const lines::family_solution& r) const {
        const std::size_t k = goals.size() - 1;
        const stackup_goal& g = goals[k];
        const bool length = model.parameters()[g.parameter].kind != dimension::plain;
        const char* unit = g.kind->unit;
        return "{" + std::string(traits_of(g.kind->target).name) + "} " + shortest(g.value) +
               (*unit ? " " : "") + unit + " is out of reach: " + name(k) + " from " +
               six_digits(r.reach_lo_m) + " to " + six_digits(r.reach_hi_m) + (length ? " m" : "") +
               " gives " + six_digits(std::min(r.value_at_lo, r.value_at_hi)) + " to " +
               six_digits(std::max(r.value_at_lo, r.value_at_hi)) + (*unit ? " " : "") + unit;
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
    seek_point p = seek.solve(xs);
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
