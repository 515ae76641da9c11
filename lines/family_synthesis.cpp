#include "lines/family_synthesis.hpp"

#include <algorithm>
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

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// The quantity's unit in the messages: the ratio Ze/Zo has none.
std::string with_unit(const std::string& quantity, double v) {
    return number(v) + (quantity == "Ze/Zo" ? "" : " ohm");
}

void describe_failure(family_solution& r, solved_dimension d, dimension_bracket b) {
    const std::string over = " over " + std::string(name_of(d)) + " from " + number(b.lo_m) +
                             " m to " + number(b.hi_m) + " m";
    if (r.status == family_status::out_of_reach) {
        r.message = r.quantity + " " + with_unit(r.quantity, r.target) +
                    " cannot be reached: the line reaches " +
                    with_unit(r.quantity, std::min(r.value_at_lo, r.value_at_hi)) + " to " +
                    with_unit(r.quantity, std::max(r.value_at_lo, r.value_at_hi)) + over;
    } else if (r.status == family_status::not_converged) {
        r.message = r.quantity + " " + with_unit(r.quantity, r.target) + ": " + name_of(d) +
                    " did not converge (Brent's method stopped after " +
                    std::to_string(r.iterations) + " evaluations without meeting its tolerance)";
    }
}

} // namespace

family_solution solve_dimension(const line_evaluator& evaluate, const line_section& start,
                                solved_dimension d, dimension_bracket bracket,
                                const std::function<double(const line_result&)>& value,
                                const std::string& quantity, double target) {
    family_solution r;
    r.section = start;
    r.quantity = quantity;
    r.target = target;
    line_section trial = start;
    auto residual = [&](double ln_x) {
        dimension_of(trial, d) = std::exp(ln_x);
        return value(evaluate(trial)) - target;
    };
    const double ln_lo = std::log(bracket.lo_m), ln_hi = std::log(bracket.hi_m);
    const double f_lo = residual(ln_lo), f_hi = residual(ln_hi);
    r.value_at_lo = f_lo + target;
    r.value_at_hi = f_hi + target;
    if (!(f_lo * f_hi <= 0)) {
        r.status = (std::isnan(f_lo) || std::isnan(f_hi)) ? family_status::not_converged
                                                          : family_status::out_of_reach;
        r.iterations = 2;
        describe_failure(r, d, bracket);
        return r;
    }
    int iterations = 0;
    // 1e-13 on ln x is a relative tolerance of 1e-13 on the dimension.
    const std::optional<double> ln_x =
        numerics::brent_root(residual, ln_lo, ln_hi, f_lo, f_hi, 1e-13, iterations);
    r.iterations = iterations + 2;
    if (!ln_x) {
        r.status = family_status::not_converged;
        describe_failure(r, d, bracket);
        return r;
    }
    dimension_of(r.section, d) = std::exp(*ln_x);
    r.status = family_status::solved;
    return r;
}

family_solution solve_single_z0(const line_evaluator& evaluate, const line_section& start,
                                solved_dimension d, dimension_bracket bracket, double z0_ohm) {
    return solve_dimension(
        evaluate, start, d, bracket, [](const line_result& r) { return r.modes[0].z0_ohm; }, "Z0",
        z0_ohm);
}

family_solution solve_differential(const line_evaluator& evaluate, const line_section& start,
                                   solved_dimension d, dimension_bracket bracket,
                                   double z_diff_ohm) {
    return solve_dimension(
        evaluate, start, d, bracket, [](const line_result& r) { return 2 * r.modes[1].z0_ohm; },
        "Zdiff", z_diff_ohm);
}

family_solution solve_even_odd(const line_evaluator& evaluate, const line_section& start,
                               dimension_bracket w_bracket, dimension_bracket s_bracket,
                               double z_even_ohm, double z_odd_ohm) {
    const double z0 = std::sqrt(z_even_ohm * z_odd_ohm);
    const double ratio = z_even_ohm / z_odd_ohm;
    auto geometric_mean = [](const line_result& r) {
        return std::sqrt(r.modes[0].z0_ohm * r.modes[1].z0_ohm);
    };
    std::optional<family_solution> inner_failure;
    int evaluations = 0;
    auto width_for = [&](const line_section& with_gap) {
        family_solution w = solve_dimension(evaluate, with_gap, solved_dimension::w, w_bracket,
                                            geometric_mean, "sqrt(Ze Zo)", z0);
        evaluations += w.iterations;
        if (w.status != family_status::solved && !inner_failure) inner_failure = w;
        return w;
    };
    auto ratio_of = [&](const line_result& r) { return r.modes[0].z0_ohm / r.modes[1].z0_ohm; };
    // The outer root: Ze/Zo of the pair whose width meets √(Ze Zo) at each gap.
    const line_evaluator at_matched_width = [&](const line_section& with_gap) -> line_result {
        const family_solution w = width_for(with_gap);
        if (w.status != family_status::solved) {
            line_result nan_result;
            nan_result.modes[0].z0_ohm = nan_result.modes[1].z0_ohm = NAN;
            return nan_result;
        }
        return evaluate(w.section);
    };
    family_solution outer = solve_dimension(at_matched_width, start, solved_dimension::s, s_bracket,
                                            ratio_of, "Ze/Zo", ratio);
    outer.iterations = evaluations + outer.iterations;
    if (outer.status != family_status::solved) {
        // A width that could not be found at some gap says more than the outer failure.
        if (inner_failure) {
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

family_solution solve_coupler(const line_evaluator& evaluate, const line_section& start,
                              dimension_bracket w_bracket, dimension_bracket s_bracket,
                              double coupling_db, double z0_ohm) {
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
                          z0_ohm * std::sqrt((1 - k) / (1 + k)));
}

} // namespace lines
