// What a tolerance box makes of one output key: its nominal value, its extremes over the
// corners and the nominal (with the case of each), and over the Monte Carlo samples its
// mean, sigma and the 0.135, 50 and 99.865 percentiles (the 3-sigma points of a normal
// spread); and whether a value inside the box lies beyond the corners' extremes.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace mline {

struct key_extreme {
    double value = 0;
    std::size_t at = 0; // the case that gives it
};

struct sample_spread {
    std::size_t count = 0;
    double mean = 0, sigma = 0, lo = 0, median = 0, hi = 0;
};

struct key_summary {
    double nominal = 0;
    key_extreme min, max;
    std::optional<sample_spread> spread; // with Monte Carlo
    // A case inside the box beyond [min, max], the farthest such: the key is not monotone.
    std::optional<key_extreme> beyond;
};

// The percentiles of the spread, as fractions.
inline constexpr double lo_percentile = 0.00135, hi_percentile = 0.99865;

class key_accumulator {
  public:
    void nominal(double v);
    void corner(double v, std::size_t at);
    // A case inside the box that is no corner: a probe or a sample within the box.
    void inside(double v, std::size_t at);
    void sample(double v);
    bool has_nominal() const { return has_nominal_; }
    // The summary; the spread when there were samples, and beyond when an inside value lies
    // farther than margin times the key's scale (its largest magnitude) past the extremes.
    key_summary finish(bool with_samples, double margin);

  private:
    key_summary s_;
    bool any_ = false, has_nominal_ = false;
    std::optional<key_extreme> inside_min_, inside_max_;
    std::vector<double> samples_;
};

// The p-quantile of sorted values, linear between the order statistics (Hyndman and Fan
// 1996, definition 7): x[h] with h = (n - 1) p.
double quantile_of_sorted(const std::vector<double>& sorted, double p);

} // namespace mline
