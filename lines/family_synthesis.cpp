#include "lines/family_synthesis.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "numerics/brent_root.hpp"

namespace lines {

double& dimension_of(line_section& section, solved_dimension d) {
    switch (d) {
    case solved_dimension::s:
        return section.s_m;
    case solved_dimension::g:
        return section.g_m;
    case solved_dimension::w:
        break;
    }
    return section.w_m;
}

namespace {

const char* name_of(solved_dimension d) {
    switch (d) {
    case solved_dimension::s:
        return "s";
    case solved_dimension::g:
        return "g";
    case solved_dimension::w:
        break;
    }
    return "w";
}

// Six significant digits keep metres and ohms readable in one format: 0.000001 prints as 1e-06 and
// 150 as 150.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// The quantity's unit in the messages: the ratio Ze/Zo has none.
std::string with_unit(const std::string& quantity, double v) {
    return number(v) + (quantity == "Ze/Zo" ? "" : " ohm");
}

void describe_failure(family_solution& r, const std::string& name) {
    const std::string over =
        " over " + name + " from " + number(r.reach_lo_m) + " m to " + number(r.reach_hi_m) + " m";
    if (r.status == family_status::out_of_reach) {
        r.message = r.quantity + " " + with_unit(r.quantity, r.target) +
                    " cannot be reached: the line reaches " +
                    with_unit(r.quantity, std::min(r.value_at_lo, r.value_at_hi)) + " to " +
                    with_unit(r.quantity, std::max(r.value_at_lo, r.value_at_hi)) + over;
    } else if (r.status == family_status::not_converged) {
        r.message = r.quantity + " " + with_unit(r.quantity, r.target) + ": " + name +
                    " did not converge (the search stopped after " + std::to_string(r.iterations) +
                    " evaluations without meeting its tolerance)";
    }
}

// The model at one value of the dimension, as ln(value / target): empty where the model
// throws model_error or gives no finite positive value (the message of the last such point
// is kept).
class log_residual {
  public:
    log_residual(const scalar_value& value, double target)
        : value_(value), ln_target_(std::log(target)) {}

    std::optional<double> operator()(double ln_x) {
        ++evaluations;
        try {
            const double v = value_(std::exp(ln_x));
            if (std::isfinite(v) && v > 0) return std::log(v) - ln_target_;
            failure = "the model gives no finite value";
        } catch (const model_error& e) {
            failure = e.what();
        }
        return std::nullopt;
    }

    int evaluations = 0;
    std::string failure;

  private:
    const scalar_value& value_;
    double ln_target_;
};

struct point {
    double x, y; // ln dimension, ln(value / target)
};

// Brent's method between two points of opposite sign: the best point seen, when it meets
// the acceptance tolerance.
std::optional<point> bracketed_root(log_residual& f, point a, point b, point best,
                                    const search_settings& s, double tol) {
    auto g = [&](double x) {
        const std::optional<double> y = f(x);
        if (!y) return static_cast<double>(NAN);
        if (std::fabs(*y) < std::fabs(best.y)) best = {x, *y};
        return std::fabs(*y) <= tol ? 0.0 : *y;
    };
    int iterations = 0;
    const int budget = std::max(1, s.max_evaluations - f.evaluations);
    numerics::brent_root(g, a.x, b.x, a.y, b.y, s.x_tolerance, iterations, budget);
    if (std::fabs(best.y) <= std::log1p(s.accept_tolerance)) return best;
    return std::nullopt;
}

// The far end of the reachable range, opposite to the near end (up: near is at the upper
// end): the bracket's other end, or where the model holds nearest to it.
point far_end(log_residual& f, point far, double limit, const search_settings& s,
              std::string& reason) {
    if (far.x == limit) return far;
    if (const std::optional<double> y = f(limit)) return {limit, *y};
    reason = f.failure;
    while (std::fabs(limit - far.x) > s.edge_tolerance && f.evaluations < s.max_evaluations) {
        const double mid = 0.5 * (limit + far.x);
        if (const std::optional<double> y = f(mid))
            far = {mid, *y};
        else
            limit = mid;
    }
    return far;
}

} // namespace

family_solution solve_scalar(const scalar_evaluator& evaluate, dimension_bracket bracket,
                             const goal_value& goal, const std::string& name,
                             const dimension_start& from, const search_settings& s) {
    const scalar_value value = [&](double x) { return goal.of(evaluate(x)); };
    return solve_scalar_value(value, bracket, goal.quantity, goal.target, name, from, s);
}

family_solution solve_scalar_value(const scalar_value& value, dimension_bracket bracket,
                                   const std::string& quantity, double target,
                                   const std::string& name, const dimension_start& from,
                                   const search_settings& s) {
    family_solution r;
    r.quantity = quantity;
    r.target = target;
    log_residual f(value, target);
    double lo = std::log(bracket.lo_m), hi = std::log(bracket.hi_m);
    const double middle = 0.5 * (lo + hi);
    const double tol = std::log1p(s.value_tolerance);
    double slope = from.log_slope != 0 ? from.log_slope : -0.7;
    auto finish = [&](family_status status, double x) {
        r.status = status;
        r.iterations = f.evaluations;
        if (status == family_status::solved) r.x[0] = std::exp(x);
        r.log_slope = slope;
        describe_failure(r, name);
        return r;
    };
    double x0 = from.guess_m > 0 ? std::clamp(std::log(from.guess_m), lo, hi) : middle;
    std::optional<double> y0 = f(x0);
    if (!y0 && x0 != middle) y0 = f(x0 = middle);
    if (!y0) throw model_error(f.failure);
    // The steps all go one way, from the start (far) toward the root (near), until they
    // bracket it or meet it.
    point near{x0, *y0}, best = near;
    const point start_point = near;
    // The slope of ln(value) in ln(dimension): the start's (or the probe's), then the
    // secant's.
    // The probe goes inward from an end of the bracket, and to the other side where the
    // model fails at the first.
    if (from.log_slope == 0 && from.probe_step > 0) {
        const double step = x0 + from.probe_step <= hi ? from.probe_step : -from.probe_step;
        for (const double xp : {x0 + step, x0 - step}) {
            if (xp < lo || xp > hi) continue;
            const std::optional<double> yp = f(xp);
            if (!yp) continue;
            const double probed = (*yp - *y0) / (xp - x0);
            if (std::isfinite(probed) && probed != 0) slope = probed;
            break;
        }
    }
    double step_limit = std::log(4.0), stretch = 1;
    bool lo_failed = false, hi_failed = false;
    std::string lo_reason, hi_reason;
    while (std::fabs(near.y) > tol) {
        if (f.evaluations >= s.max_evaluations) return finish(family_status::not_converged, 0);
        const bool up = (-near.y / slope) > 0;
        const double limit = up ? hi : lo;
        const bool failed = up ? hi_failed : lo_failed;
        double x = near.x + std::clamp(-near.y / slope * stretch, -step_limit, step_limit);
        if (up ? x >= limit : x <= limit) x = failed ? 0.5 * (near.x + limit) : limit;
        if (x == near.x || (failed && std::fabs(limit - near.x) <= s.edge_tolerance)) {
            // At the end of the range where the model holds: out of reach.
            std::string far_reason;
            const point far = far_end(f, start_point, up ? lo : hi, s, far_reason);
            const point& lo_end = up ? far : near;
            const point& hi_end = up ? near : far;
            r.value_at_lo = target * std::exp(lo_end.y);
            r.value_at_hi = target * std::exp(hi_end.y);
            r.reach_lo_m = std::exp(lo_end.x);
            r.reach_hi_m = std::exp(hi_end.x);
            (up ? r.hi_reason : r.lo_reason) = up ? hi_reason : lo_reason;
            (up ? r.lo_reason : r.hi_reason) = far_reason;
            return finish(family_status::out_of_reach, 0);
        }
        const std::optional<double> y = f(x);
        if (!y) {
            (up ? hi : lo) = x;
            (up ? hi_failed : lo_failed) = true;
            (up ? hi_reason : lo_reason) = f.failure;
            continue;
        }
        if (std::fabs(*y) < std::fabs(best.y)) best = {x, *y};
        if ((*y > 0) != (near.y > 0)) {
            const std::optional<point> root = bracketed_root(f, near, {x, *y}, best, s, tol);
            if (!root) return finish(family_status::not_converged, 0);
            return finish(family_status::solved, root->x);
        }
        const double secant = (*y - near.y) / (x - near.x);
        // A secant of the wrong sign, or flat, says nothing of the distance to the root.
        if (std::isfinite(secant) && (secant > 0) == (slope > 0) &&
            std::fabs(secant) > 1e-3 * std::fabs(slope))
            slope = secant;
        // Each step on the same side may go twice as far as the last; where the secant
        // falls short (a curve that flattens toward the root), the next step goes twice as
        // far as it says, to bracket the root.
        step_limit = std::max(step_limit, 2 * std::fabs(x - near.x));
        stretch = std::fabs(*y) > 0.3 * std::fabs(near.y) ? 2 : 1;
        near = {x, *y};
    }
    return finish(family_status::solved, near.x);
}

family_solution solve_dimension(const line_evaluator& evaluate, const line_section& start,
                                solved_dimension d, dimension_bracket bracket,
                                const std::function<double(const line_result&)>& value,
                                const std::string& quantity, double target,
                                const dimension_start& from, const search_settings& s) {
    line_section trial = start;
    const scalar_evaluator at = [&](double x) {
        dimension_of(trial, d) = x;
        return evaluate(trial);
    };
    family_solution r = solve_scalar(at, bracket, {quantity, value, target}, name_of(d), from, s);
    r.section = start;
    if (r.status == family_status::solved) dimension_of(r.section, d) = r.x[0];
    return r;
}

family_solution solve_single_z0(const line_evaluator& evaluate, const line_section& start,
                                solved_dimension d, dimension_bracket bracket, double z0_ohm,
                                const dimension_start& from, const search_settings& settings) {
    dimension_start f = from;
    // Z0 falls as the strip widens and rises as the gap to the grounds does.
    if (f.log_slope == 0) f.log_slope = d == solved_dimension::w ? -0.7 : 0.3;
    return solve_dimension(
        evaluate, start, d, bracket, [](const line_result& r) { return r.modes[0].z0_ohm; }, "Z0",
        z0_ohm, f, settings);
}

family_solution solve_differential(const line_evaluator& evaluate, const line_section& start,
                                   solved_dimension d, dimension_bracket bracket, double z_diff_ohm,
                                   const dimension_start& from, const search_settings& settings) {
    dimension_start f = from;
    // Zdiff falls as the strips widen and rises as they part.
    if (f.log_slope == 0) f.log_slope = d == solved_dimension::w ? -0.7 : 0.2;
    return solve_dimension(
        evaluate, start, d, bracket, [](const line_result& r) { return 2 * r.modes[1].z0_ohm; },
        "Zdiff", z_diff_ohm, f, settings);
}

} // namespace lines

namespace lines {

namespace {

double geometric_mean_of(const line_result& r) {
    return std::sqrt(r.modes[0].z0_ohm * r.modes[1].z0_ohm);
}

double ratio_of(const line_result& r) {
    return r.modes[0].z0_ohm / r.modes[1].z0_ohm;
}

// The two values at (ln x0, ln x1) as the logarithms of value over target (a pair's
// (ln Ze/Ze*, ln Zo/Zo*) at (ln w, ln s)); empty where the model cannot hold it.
struct pair_residual {
    const pair_values& values;
    double ln_t0, ln_t1;
    int evaluations = 0;

    std::optional<std::array<double, 2>> operator()(const std::array<double, 2>& x) {
        ++evaluations;
        try {
            const std::array<double, 2> v = values(std::exp(x[0]), std::exp(x[1]));
            const double v0 = v[0], v1 = v[1];
            if (std::isfinite(v0) && std::isfinite(v1) && v0 > 0 && v1 > 0)
                return std::array<double, 2>{std::log(v0) - ln_t0, std::log(v1) - ln_t1};
        } catch (const model_error&) {}
        return std::nullopt;
    }
};

double even_z0(const line_result& r) {
    return r.modes[0].z0_ohm;
}
double odd_z0(const line_result& r) {
    return r.modes[1].z0_ohm;
}

double size_of(const std::array<double, 2>& y) {
    return std::max(std::fabs(y[0]), std::fabs(y[1]));
}

// The Jacobian of f at x (where f is y) by forward differences: two evaluations.
bool forward_jacobian(pair_residual& f, const std::array<double, 2>& x,
                      const std::array<double, 2>& y, double (&j)[2][2], double step = 1e-4) {
    for (int k = 0; k < 2; ++k) {
        std::array<double, 2> xs = x;
        xs[static_cast<std::size_t>(k)] += step;
        const std::optional<std::array<double, 2>> ys = f(xs);
        if (!ys) return false;
        for (int i = 0; i < 2; ++i)
            j[i][k] = ((*ys)[static_cast<std::size_t>(i)] - y[static_cast<std::size_t>(i)]) / step;
    }
    return true;
}

// Broyden's method on the pair from x (where f is y), each step at most a factor e^2 in
// either dimension, halved until the residual falls and kept inside the limits; where no
// halving helps, the Jacobian is taken again by differences, once. The solved (ln w, ln s),
// or empty when it stalls or has spent the budget.
std::optional<std::array<double, 2>> broyden_pair(pair_residual& f, std::array<double, 2> x,
                                                  std::array<double, 2> y, double (&j)[2][2],
                                                  const std::array<double, 4>& limits,
                                                  const search_settings& s, int budget,
                                                  bool accept_on_stall = false) {
    const double tol = std::log1p(s.value_tolerance);
    bool refreshed = false;
    // Where the model's own steps stop the descent (a field solver's mesh), a point within
    // the acceptance tolerance is the answer when the caller takes one.
    const auto stalled = [&]() -> std::optional<std::array<double, 2>> {
        if (accept_on_stall && size_of(y) <= std::log1p(s.accept_tolerance)) return x;
        return std::nullopt;
    };
    while (size_of(y) > tol) {
        const double det = j[0][0] * j[1][1] - j[0][1] * j[1][0];
        if (!(std::fabs(det) > 0) || !std::isfinite(det)) return std::nullopt;
        std::array<double, 2> dx{-(j[1][1] * y[0] - j[0][1] * y[1]) / det,
                                 -(-j[1][0] * y[0] + j[0][0] * y[1]) / det};
        const double longest = size_of(dx);
        if (longest > 2)
            for (double& v : dx)
                v *= 2 / longest;
        std::optional<std::array<double, 2>> yt;
        std::array<double, 2> xt{};
        for (int halving = 0; halving < 4 && !yt; ++halving) {
            // A step below the dimensions' tolerance cannot improve on x: the model's own
            // rounding is reached.
            if (size_of(dx) <= s.x_tolerance) {
                if (size_of(y) <= std::log1p(s.accept_tolerance)) return x;
                return std::nullopt;
            }
            if (f.evaluations >= budget) return stalled();
            xt = {std::clamp(x[0] + dx[0], limits[0], limits[1]),
                  std::clamp(x[1] + dx[1], limits[2], limits[3])};
            if (xt == x) break;
            yt = f(xt);
            if (yt && !(size_of(*yt) < size_of(y))) yt.reset();
            if (!yt) dx = {dx[0] / 2, dx[1] / 2};
        }
        if (!yt) {
            if (refreshed || f.evaluations + 2 > budget || !forward_jacobian(f, x, y, j))
                return stalled();
            refreshed = true;
            continue;
        }
        // The rank-one update that makes the Jacobian carry the step just taken.
        const std::array<double, 2> step{xt[0] - x[0], xt[1] - x[1]};
        const double norm = step[0] * step[0] + step[1] * step[1];
        for (int i = 0; i < 2; ++i) {
            const std::size_t iu = static_cast<std::size_t>(i);
            const double miss = ((*yt)[iu] - y[iu]) - (j[i][0] * step[0] + j[i][1] * step[1]);
            for (int k = 0; k < 2; ++k)
                j[i][k] += miss * step[static_cast<std::size_t>(k)] / norm;
        }
        x = xt;
        y = *yt;
    }
    return x;
}

// The nested roots: for each gap the width whose √(Ze Zo) is the target's, each width
// search starting from the last one's answer; then the gap whose Ze/Zo is the target's.
family_solution nested_even_odd(const line_evaluator& evaluate, const line_section& start,
                                dimension_bracket w_bracket, dimension_bracket s_bracket, double z0,
                                double ratio, const pair_start& from,
                                const search_settings& settings, int spent) {
    std::optional<family_solution> inner_failure;
    int evaluations = spent;
    dimension_start width_start{from.w_m, 0};
    auto width_for = [&](const line_section& with_gap) {
        family_solution w =
            solve_dimension(evaluate, with_gap, solved_dimension::w, w_bracket, geometric_mean_of,
                            "sqrt(Ze Zo)", z0, width_start, settings);
        evaluations += w.iterations;
        if (w.status == family_status::solved)
            width_start.guess_m = w.section.w_m;
        else if (!inner_failure)
            inner_failure = w;
        return w;
    };
    // The outer root: Ze/Zo of the pair whose width meets √(Ze Zo) at each gap.
    const line_evaluator at_matched_width = [&](const line_section& with_gap) -> line_result {
        const family_solution w = width_for(with_gap);
        if (w.status != family_status::solved) throw model_error(w.message);
        return evaluate(w.section);
    };
    family_solution outer;
    try {
        outer = solve_dimension(at_matched_width, start, solved_dimension::s, s_bracket, ratio_of,
                                "Ze/Zo", ratio, {from.s_m, -0.3}, settings);
    } catch (const model_error&) {
        if (!inner_failure) throw;
        outer.status = family_status::not_converged;
    }
    outer.iterations += evaluations;
    if (outer.status != family_status::solved) {
        // A width that could not be found at some gap says more than the outer failure.
        if (inner_failure && outer.status != family_status::out_of_reach) {
            inner_failure->iterations = outer.iterations;
            return *inner_failure;
        }
        return outer;
    }
    const family_solution w = width_for(outer.section);
    outer.section = w.section;
    outer.iterations = evaluations;
    return outer;
}

} // namespace

family_solution solve_even_odd(const line_evaluator& evaluate, const line_section& start,
                               dimension_bracket w_bracket, dimension_bracket s_bracket,
                               double z_even_ohm, double z_odd_ohm, const pair_start& from,
                               const search_settings& settings) {
    const double z0 = std::sqrt(z_even_ohm * z_odd_ohm);
    const double ratio = z_even_ohm / z_odd_ohm;
    pair_start first = from;
    if (!(first.w_m > 0)) first.w_m = std::sqrt(w_bracket.lo_m * w_bracket.hi_m);
    if (!(first.s_m > 0)) first.s_m = std::sqrt(s_bracket.lo_m * s_bracket.hi_m);
    int spent = 0;
    if (z_even_ohm > z_odd_ohm) {
        line_section trial = start;
        const pair_values at = [&](double w, double s) {
            trial.w_m = w;
            trial.s_m = s;
            const line_result r = evaluate(trial);
            return std::array<double, 2>{even_z0(r), odd_z0(r)};
        };
        pair_residual f{at, std::log(z_even_ohm), std::log(z_odd_ohm)};
        const std::array<double, 4> limits{std::log(w_bracket.lo_m), std::log(w_bracket.hi_m),
                                           std::log(s_bracket.lo_m), std::log(s_bracket.hi_m)};
        const std::array<double, 2> x0{std::clamp(std::log(first.w_m), limits[0], limits[1]),
                                       std::clamp(std::log(first.s_m), limits[2], limits[3])};
        double j[2][2] = {{first.jacobian[0][0], first.jacobian[0][1]},
                          {first.jacobian[1][0], first.jacobian[1][1]}};
        const int budget = settings.max_evaluations;
        std::optional<std::array<double, 2>> x;
        if (const std::optional<std::array<double, 2>> y0 = f(x0))
            if (first.has_jacobian || forward_jacobian(f, x0, *y0, j))
                x = broyden_pair(f, x0, *y0, j, limits, settings, budget);
        spent = f.evaluations;
        if (x) {
            family_solution r;
            r.status = family_status::solved;
            r.section = start;
            r.section.w_m = std::exp((*x)[0]);
            r.section.s_m = std::exp((*x)[1]);
            r.quantity = "Ze/Zo";
            r.target = ratio;
            r.iterations = spent;
            return r;
        }
    }
    return nested_even_odd(evaluate, start, w_bracket, s_bracket, z0, ratio, first, settings,
                           spent);
}

family_solution solve_coupler(const line_evaluator& evaluate, const line_section& start,
                              dimension_bracket w_bracket, dimension_bracket s_bracket,
                              double coupling_db, double z0_ohm, const pair_start& from,
                              const search_settings& settings) {
    const double k = std::pow(10.0, -std::fabs(coupling_db) / 20);
    if (!(k < 1)) { // 0 dB: the even impedance would be unbounded
        family_solution r;
        r.status = family_status::out_of_reach;
        r.section = start;
        r.quantity = "coupling";
        r.message = "coupling 0 dB cannot be reached: it needs an unbounded even-mode impedance";
        return r;
    }
    return solve_even_odd(evaluate, start, w_bracket, s_bracket,
                          z0_ohm * std::sqrt((1 + k) / (1 - k)),
                          z0_ohm * std::sqrt((1 - k) / (1 + k)), from, settings);
}

double log_slope(const line_evaluator& evaluate, const line_section& section, solved_dimension d,
                 const std::function<double(const line_result&)>& value) {
    constexpr double step = 1e-3; // on ln d: small against the curvature, large against noise
    line_section lo = section, hi = section;
    dimension_of(lo, d) *= std::exp(-step);
    dimension_of(hi, d) *= std::exp(step);
    try {
        const double slope =
            (std::log(value(evaluate(hi))) - std::log(value(evaluate(lo)))) / (2 * step);
        return std::isfinite(slope) ? slope : 0;
    } catch (const model_error&) {
        return 0;
    }
}

namespace {

// A two-unknown search's start at p, with the Jacobian of (ln v0, ln v1) in (ln x0, ln x1)
// by central differences of a thousandth; values(k, factor) gives the two values with
// unknown k scaled by factor. No Jacobian where a model cannot hold a step or a slope is not
// finite.
template <class Values>
pair_start with_log_jacobian(pair_start p, const Values& values) {
    constexpr double step = 1e-3;
    try {
        for (int k = 0; k < 2; ++k) {
            const std::array<double, 2> a = values(k, std::exp(-step));
            const std::array<double, 2> b = values(k, std::exp(step));
            p.jacobian[0][k] = (std::log(b[0]) - std::log(a[0])) / (2 * step);
            p.jacobian[1][k] = (std::log(b[1]) - std::log(a[1])) / (2 * step);
        }
    } catch (const model_error&) {
        return p;
    }
    p.has_jacobian = true;
    for (const auto& row : p.jacobian)
        for (double v : row)
            if (!std::isfinite(v)) p.has_jacobian = false;
    return p;
}

} // namespace

pair_start pair_start_at(const line_evaluator& evaluate, const line_section& section) {
    const solved_dimension dims[2] = {solved_dimension::w, solved_dimension::s};
    return with_log_jacobian(pair_start{section.w_m, section.s_m}, [&](int k, double factor) {
        line_section scaled = section;
        dimension_of(scaled, dims[k]) *= factor;
        const line_result r = evaluate(scaled);
        return std::array<double, 2>{r.modes[0].z0_ohm, r.modes[1].z0_ohm};
    });
}

} // namespace lines

namespace lines {

namespace {

// The nested roots of solve_pair: for each x1 the x0 that meets the first target, each
// search starting from the last one's answer and slope; then the x1 whose matched x0 meets
// the second.
family_solution nested_pair(const pair_values& values, dimension_bracket b0, dimension_bracket b1,
                            const pair_goals& g, const pair_start& from,
                            const search_settings& settings, double step, int spent) {
    std::optional<family_solution> inner_failure;
    int evaluations = spent;
    dimension_start inner_start{from.w_m, 0, step};
    auto inner = [&](double x1) {
        const scalar_value at = [&](double x0) { return values(x0, x1)[0]; };
        family_solution r = solve_scalar_value(at, b0, g.quantity[0], g.target[0], g.name[0],
                                               inner_start, settings);
        evaluations += r.iterations;
        if (r.status == family_status::solved) {
            inner_start.guess_m = r.x[0];
            inner_start.log_slope = r.log_slope;
        } else if (!inner_failure) {
            inner_failure = r;
        }
        return r;
    };
    const scalar_value matched = [&](double x1) {
        const family_solution r = inner(x1);
        if (r.status != family_status::solved)
            throw model_error(g.name[0] + " cannot meet " + g.quantity[0] + " there");
        return values(r.x[0], x1)[1];
    };
    family_solution outer;
    try {
        outer = solve_scalar_value(matched, b1, g.quantity[1], g.target[1], g.name[1],
                                   {from.s_m, 0, step}, settings);
    } catch (const model_error&) {
        if (!inner_failure) throw;
        outer.status = family_status::not_converged;
    }
    outer.iterations = evaluations;
    if (outer.status != family_status::solved) {
        if (inner_failure && outer.status != family_status::out_of_reach) {
            inner_failure->iterations = evaluations;
            return *inner_failure;
        }
        return outer;
    }
    const family_solution last = inner(outer.x[0]);
    if (last.status != family_status::solved) return last;
    outer.x[1] = outer.x[0];
    outer.x[0] = last.x[0];
    outer.iterations = evaluations;
    return outer;
}

} // namespace

family_solution solve_pair(const pair_evaluator& evaluate, dimension_bracket b0,
                           dimension_bracket b1, const goal_value& g0, const goal_value& g1,
                           const std::string& name0, const std::string& name1,
                           const pair_start& from, const search_settings& settings,
                           double jacobian_step) {
    const pair_values values = [&](double x0, double x1) {
        const line_result r = evaluate(x0, x1);
        return std::array<double, 2>{g0.of(r), g1.of(r)};
    };
    const pair_goals g{{g0.quantity, g1.quantity}, {g0.target, g1.target}, {name0, name1}};
    return solve_pair_values(values, b0, b1, g, from, settings, jacobian_step);
}

family_solution solve_pair_values(const pair_values& values, dimension_bracket b0,
                                  dimension_bracket b1, const pair_goals& g, const pair_start& from,
                                  const search_settings& settings, double jacobian_step) {
    pair_start first = from;
    if (!(first.w_m > 0)) first.w_m = std::sqrt(b0.lo_m * b0.hi_m);
    if (!(first.s_m > 0)) first.s_m = std::sqrt(b1.lo_m * b1.hi_m);
    pair_residual f{values, std::log(g.target[0]), std::log(g.target[1])};
    const std::array<double, 4> limits{std::log(b0.lo_m), std::log(b0.hi_m), std::log(b1.lo_m),
                                       std::log(b1.hi_m)};
    const std::array<double, 2> x0{std::clamp(std::log(first.w_m), limits[0], limits[1]),
                                   std::clamp(std::log(first.s_m), limits[2], limits[3])};
    double j[2][2] = {{first.jacobian[0][0], first.jacobian[0][1]},
                      {first.jacobian[1][0], first.jacobian[1][1]}};
    std::optional<std::array<double, 2>> x;
    if (const std::optional<std::array<double, 2>> y0 = f(x0))
        if (first.has_jacobian || forward_jacobian(f, x0, *y0, j, jacobian_step))
            x = broyden_pair(f, x0, *y0, j, limits, settings, settings.max_evaluations, true);
    if (x) {
        family_solution r;
        r.status = family_status::solved;
        r.x[0] = std::exp((*x)[0]);
        r.x[1] = std::exp((*x)[1]);
        r.quantity = g.quantity[1];
        r.target = g.target[1];
        r.iterations = f.evaluations;
        return r;
    }
    return nested_pair(values, b0, b1, g, first, settings, jacobian_step, f.evaluations);
}

pair_start pair_start_of(const pair_evaluator& evaluate, const goal_value& g0, const goal_value& g1,
                         double x0, double x1) {
    return with_log_jacobian(pair_start{x0, x1}, [&](int k, double factor) {
        const line_result r = k == 0 ? evaluate(x0 * factor, x1) : evaluate(x0, x1 * factor);
        return std::array<double, 2>{g0.of(r), g1.of(r)};
    });
}

} // namespace lines
