/*
 * Gathers one key's values over the cases of a box and reduces them to a summary. The nominal and
 * the corners set the reported extremes, while values inside the box keep a separate pair that
 * finish compares with them. Samples are stored whole, because the percentiles need them sorted,
 * and finish sorts them in place once all values are in.
 */
#include "engine/signoff/key_statistics.hpp"

#include <algorithm>
#include <cmath>

namespace mline {

namespace {

// The strict comparison leaves a tie with the case that came first.
void take_min(std::optional<key_extreme>& e, double v, std::size_t at) {
    if (!e || v < e->value) e = key_extreme{v, at};
}
void take_max(std::optional<key_extreme>& e, double v, std::size_t at) {
    if (!e || v > e->value) e = key_extreme{v, at};
}

} // namespace

// For 1, 2, 3, 10 and p = 0.5, h is 1.5 and the result lies halfway between 2 and 3, at 2.5.
double quantile_of_sorted(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const double h = static_cast<double>(sorted.size() - 1) * p;
    const auto i = static_cast<std::size_t>(std::floor(h));
    // With p = 1 or a single value there is no next element to interpolate towards.
    if (i + 1 >= sorted.size()) return sorted.back();
    return sorted[i] + (h - static_cast<double>(i)) * (sorted[i + 1] - sorted[i]);
}

void key_accumulator::nominal(double v) {
    s_.nominal = v;
    has_nominal_ = true;
    // The nominal enters the extremes as case 0, so min and max always enclose it.
    corner(v, 0);
}

void key_accumulator::corner(double v, std::size_t at) {
    if (!any_ || v < s_.min.value) s_.min = {v, at};
    if (!any_ || v > s_.max.value) s_.max = {v, at};
    any_ = true;
}

void key_accumulator::inside(double v, std::size_t at) {
    take_min(inside_min_, v, at);
    take_max(inside_max_, v, at);
}

void key_accumulator::sample(double v) {
    samples_.push_back(v);
}

key_summary key_accumulator::finish(bool with_samples, double margin) {
    const double scale = std::max(std::fabs(s_.min.value), std::fabs(s_.max.value));
    // With extremes 45 and 55 and a margin of 1e-9, a value must pass them by more than 5.5e-8 to
    // count.
    const double slack = margin * scale;
    const double below = inside_min_ ? s_.min.value - inside_min_->value : 0;
    const double above = inside_max_ ? inside_max_->value - s_.max.value : 0;
    // When both sides are passed the farther one is reported, the lower on a tie.
    if (below > slack || above > slack) s_.beyond = below >= above ? inside_min_ : inside_max_;
    if (with_samples) {
        sample_spread& sp = s_.spread.emplace();
        sp.count = samples_.size();
        if (!samples_.empty()) {
            double sum = 0;
            for (double v : samples_)
                sum += v;
            sp.mean = sum / static_cast<double>(samples_.size());
            double squares = 0;
            for (double v : samples_)
                squares += (v - sp.mean) * (v - sp.mean);
            // The n - 1 divisor needs two samples; a single one leaves sigma at 0.
            if (samples_.size() > 1)
                sp.sigma = std::sqrt(squares / static_cast<double>(samples_.size() - 1));
            std::sort(samples_.begin(), samples_.end());
            sp.lo = quantile_of_sorted(samples_, lo_percentile);
            sp.median = quantile_of_sorted(samples_, 0.5);
            sp.hi = quantile_of_sorted(samples_, hi_percentile);
        }
    }
    return s_;
}

} // namespace mline
