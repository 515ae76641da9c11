// Brent's safeguarded root finder: inverse quadratic interpolation and secant steps, with a
// bisection whenever they would leave the bracket or converge too slowly.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

namespace numerics {

// R. P. Brent, "An algorithm with guaranteed convergence for finding a zero of a function",
// The Computer Journal 14(4), pp. 422-425, 1971, and Algorithms for Minimization without
// Derivatives, Prentice-Hall, 1973, ch. 4 (the procedure zero), step for step: its tolerance
// 2 ε |b| + t (here t = x_tol/2), its interpolation tests and its bisection.
//
// A root of f in [a, b], where fa = f(a) and fb = f(b) differ in sign (or one is zero), to
// an absolute tolerance x_tol on x. iterations receives the number of calls of f. Empty when
// the bracket has not shrunk to the tolerance after max_iterations calls, or when f gives a
// NaN: never the last iterate as if it were the root.
template <class F>
std::optional<double> brent_root(F&& f, double a, double b, double fa, double fb, double x_tol,
                                 int& iterations, int max_iterations = 200) {
    iterations = 0;
    if (std::isnan(fa) || std::isnan(fb)) return std::nullopt;
    if (fa == 0) return a;
    if (fb == 0) return b;
    double c = a, fc = fa;
    double d = b - a, e = d;
    for (;;) {
        if ((fb > 0) == (fc > 0)) { // keep the root between b and c
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol = 2 * 2.220446049250313e-16 * std::fabs(b) + 0.5 * x_tol;
        const double m = 0.5 * (c - b);
        if (std::fabs(m) <= tol || fb == 0) return b;
        if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
            double p, q;
            const double s = fb / fa;
            if (a == c) { // secant
                p = 2 * m * s;
                q = 1 - s;
            } else { // inverse quadratic
                const double qa = fa / fc;
                const double r = fb / fc;
                p = s * (2 * m * qa * (qa - r) - (b - a) * (r - 1));
                q = (qa - 1) * (r - 1) * (s - 1);
            }
            if (p > 0)
                q = -q;
            else
                p = -p;
            if (2 * p < std::min(3 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = m;
                e = m;
            }
        } else {
            d = m;
            e = m;
        }
        if (iterations == max_iterations) return std::nullopt;
        a = b;
        fa = fb;
        b += std::fabs(d) > tol ? d : (m > 0 ? tol : -tol);
        fb = f(b);
        ++iterations;
        if (std::isnan(fb)) return std::nullopt;
    }
}

} // namespace numerics
