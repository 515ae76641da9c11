/*
 * Chooses axis ranges, tick positions and tick labels for linear and logarithmic plots. fit_axis
 * first makes a usable span from raw data limits, ticks_of then places and labels ticks on that
 * span, and axis_span::fraction maps values onto it for drawing. Linear spans and ticks share one
 * rule for the step, 1, 2 or 5 times a power of ten, so rounded ends fall on multiples of such a
 * step.
 */
#include "plot/plot_axis.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mline {

namespace {

constexpr int linear_target = 6;

// Needs hi > lo, as the logarithm of a zero step is not finite. For 0 to 23 with 6 intervals, raw
// is 3.83 and the magnitude 1, so 5 is the first multiple large enough.
double linear_step(double lo, double hi, int target_count) {
    const double raw = (hi - lo) / std::max(1, target_count);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * magnitude >= raw * (1 - 1e-9)) return m * magnitude;
    return 10 * magnitude;
}

// Labels for ticks at the given step: as many decimals as the step needs.
std::vector<tick_label> linear_labels(const std::vector<double>& ticks, double step) {
    double largest = 0;
    for (double t : ticks)
        largest = std::max(largest, std::fabs(t));
    // The small offset keeps a step such as 0.01 from dropping a decade through rounding. A step
    // of 0.5 gives -1, hence one decimal.
    const int step_exp = static_cast<int>(std::floor(std::log10(step) + 1e-9));
    std::vector<tick_label> labels;
    for (double t : ticks) {
        // Rounding residue around zero, and negative zero, would otherwise print with a minus
        // sign.
        if (std::fabs(t) < step * 1e-6) t = 0;
        char buf[48];
        if (largest < 1e6 && step_exp >= -6)
            std::snprintf(buf, sizeof buf, "%.*f", std::max(0, -step_exp), t);
        else
            std::snprintf(
                buf, sizeof buf, "%.*g",
                std::max(1, static_cast<int>(std::floor(std::log10(largest))) - step_exp + 1), t);
        labels.push_back({buf, ""});
    }
    return labels;
}

// Exponents from -3 to 4 are written out, such as 0.01; beyond them the exponent goes into the
// second field, so 5 yields "10" and "5".
tick_label power_of_ten_label(int e) {
    if (e >= -3 && e <= 4) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.*f", std::max(0, -e), std::pow(10.0, e));
        return {buf, ""};
    }
    return {"10", std::to_string(e)};
}

tick_label mantissa_label(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", v);
    return {buf, ""};
}

} // namespace

// Values outside the span give results below 0 or above 1, with no clamping. A log span needs
// positive values and ends.
double axis_span::fraction(double v) const {
    if (log) return (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
    return (v - lo) / (hi - lo);
}

std::vector<double> linear_ticks(double lo, double hi, int target_count) {
    const double step = linear_step(lo, hi, target_count);
    std::vector<double> ticks;
    // Each tick is a multiple of the step rather than a running sum, so errors do not build up;
    // the slack keeps ticks lying on either end.
    for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9; ++k)
        ticks.push_back(k * step);
    return ticks;
}

axis_span fit_axis(double lo, double hi, bool log, bool round_out) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) {
        lo = log ? 1 : 0;
        hi = log ? 10 : 1;
    }
    // A single value would make fraction divide by zero, so it is widened: 5 becomes 4.5 to 5.5,
    // or 2.5 to 10 on a log axis.
    if (lo == hi) {
        if (log) {
            lo /= 2;
            hi *= 2;
        } else {
            const double d = lo == 0 ? 1 : std::fabs(lo) * 0.1;
            lo -= d;
            hi += d;
        }
    }
    if (round_out && !log) {
        const double step = linear_step(lo, hi, linear_target);
        // The slack leaves an end already on a multiple in place instead of pushing it out by a
        // whole step.
        lo = std::floor(lo / step + 1e-9) * step;
        hi = std::ceil(hi / step - 1e-9) * step;
    }
    return {lo, hi, log};
}

axis_ticks ticks_of(const axis_span& span) {
    axis_ticks t;
    if (!span.log) {
        t.major = linear_ticks(span.lo, span.hi, linear_target);
        const double step = t.major.size() > 1 ? t.major[1] - t.major[0]
                                               : linear_step(span.lo, span.hi, linear_target);
        t.labels = linear_labels(t.major, step);
        return t;
    }
    const double slack = 1e-9;
    const auto inside = [&](double v) {
        return v >= span.lo * (1 - slack) && v <= span.hi * (1 + slack);
    };
    // Rounding outwards covers partly shown decades; inside then discards what lies beyond the
    // span.
    const int first = static_cast<int>(std::floor(std::log10(span.lo)));
    const int last = static_cast<int>(std::ceil(std::log10(span.hi)));
    int decades_inside = 0;
    for (int e = first; e <= last; ++e)
        decades_inside += inside(std::pow(10.0, e));
    // Less than a few decades: 2 and 5 are labelled too, so that every axis reads.
    const bool label_two_and_five = decades_inside < 3;
    // Many decades: label every second or fifth one.
    const int label_every = decades_inside > 12 ? 5 : decades_inside > 6 ? 2 : 1;
    for (int e = first; e <= last; ++e) {
        const double decade = std::pow(10.0, e);
        for (int m = 1; m <= 9; ++m) {
            const double v = m * decade;
            if (!inside(v)) continue;
            // Labels are anchored at exponent 0: with nine decades from 1 to 1e8, only even
            // exponents are labelled and the others become minor ticks.
            if (m == 1 && e % label_every == 0) {
                t.major.push_back(v);
                t.labels.push_back(power_of_ten_label(e));
            } else if (label_two_and_five && (m == 2 || m == 5)) {
                t.major.push_back(v);
                t.labels.push_back(mantissa_label(v));
            } else {
                t.minor.push_back(v);
            }
        }
    }
    if (t.major.size() < 3) { // within about a decade: the linear ticks read better
        const std::vector<double> lin = linear_ticks(span.lo, span.hi, linear_target);
        t.major.clear();
        t.labels.clear();
        // From 3 to 8 only 5 was labelled, so this yields 3, 4, 5, 6, 7, 8. Zero is excluded
        // because it has no logarithm.
        for (double v : lin)
            if (v > 0) t.major.push_back(v);
        t.labels = linear_labels(t.major, lin.size() > 1 ? lin[1] - lin[0] : span.hi - span.lo);
    }
    return t;
}

} // namespace mline
