#include "engine/signoff/box_cases.hpp"

#include <cmath>
#include <random>

namespace mline {

namespace {

// Probes inside the box beside the ends of its axes, drawn with a seed of their own.
constexpr std::size_t random_probes = 8;
constexpr std::uint64_t probe_seed = 0x70726f6265u;

// SplitMix64's finaliser (Steele, Lea and Flood, "Fast splittable pseudorandom number
// generators", OOPSLA 2014): a seed of its own for each sample from the run's seed and the
// sample's number.
std::uint64_t mixed(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15u;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

// std::mt19937_64's sequence is the same in every standard library; its raw output is used
// and turned into values here, never by a library's distribution.
std::mt19937_64 generator_of(std::uint64_t seed, std::size_t n) {
    return std::mt19937_64(mixed(seed ^ mixed(static_cast<std::uint64_t>(n))));
}

double uniform_in(const scalar_box& b, double u) {
    return b.lo + u * (b.hi - b.lo);
}

// A normal value about the nominal whose 3 sigma reach the box's ends, each side its own
// sigma (a split normal where the box is not centred on the nominal).
double normal_in(const scalar_box& b, double u) {
    const double z = normal_quantile(u);
    return b.nominal + z * (z < 0 ? b.nominal - b.lo : b.hi - b.nominal) / 3;
}

} // namespace

double open_unit(std::uint64_t bits) {
    return (static_cast<double>(bits >> 12) + 0.5) * 0x1p-52;
}

// Acklam's rational approximation of the normal quantile (P. J. Acklam, "An algorithm for
// computing the inverse normal cumulative distribution function", 2003): a central region
// and two tails, relative error below 1.2e-9 over (0, 1).
double normal_quantile(double p) {
    static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                   -2.759285104469687e+02, 1.383577518672690e+02,
                                   -3.066479806614716e+01, 2.506628277459239e+00};
    static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                   -1.556989798598866e+02, 6.680131188771972e+01,
                                   -1.328068155288572e+01};
    static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                   -2.400758277161838e+00, -2.549732539343734e+00,
                                   4.374664141464968e+00,  2.938163982698783e+00};
    static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                                   2.445134137142996e+00, 3.754408661907416e+00};
    constexpr double p_low = 0.02425;
    auto tail = [&](double q) {
        return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
               ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    };
    if (p < p_low) return tail(std::sqrt(-2 * std::log(p)));
    if (p > 1 - p_low) return -tail(std::sqrt(-2 * std::log(1 - p)));
    const double q = p - 0.5;
    const double r = q * q;
    return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
           (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
}

box_cases::box_cases(std::size_t scalars, const monte_carlo_plan& mc)
    : k_(scalars), corners_(scalars == 0 ? 0 : std::size_t{1} << scalars),
      probes_(scalars == 0 || mc.samples > 0 ? 0 : (scalars > 1 ? 2 * scalars : 0) + random_probes),
      count_(1 + corners_ + probes_ + (scalars == 0 ? 0 : mc.samples)), mc_(mc) {}

case_kind box_cases::kind_of(std::size_t c) const {
    if (c == 0) return case_kind::nominal;
    if (c <= corners_) return case_kind::corner;
    if (c <= corners_ + probes_) return case_kind::probe;
    return case_kind::sample;
}

bool box_cases::in_box(std::span<const scalar_box> box, std::span<const double> values) const {
    for (std::size_t j = 0; j < k_; ++j)
        if (!(values[j] >= box[j].lo && values[j] <= box[j].hi)) return false;
    return true;
}

void box_cases::values(std::size_t c, std::span<const scalar_box> box,
                       std::span<double> out) const {
    for (std::size_t j = 0; j < k_; ++j)
        out[j] = box[j].nominal;
    switch (kind_of(c)) {
    case case_kind::nominal:
        return;
    case case_kind::corner:
        for (std::size_t j = 0; j < k_; ++j)
            out[j] = ((c - 1) >> j & 1) ? box[j].hi : box[j].lo;
        return;
    case case_kind::probe: {
        const std::size_t n = c - 1 - corners_;
        const std::size_t axis_ends = k_ > 1 ? 2 * k_ : 0;
        if (n < axis_ends) {
            out[n / 2] = n % 2 ? box[n / 2].hi : box[n / 2].lo;
            return;
        }
        std::mt19937_64 g = generator_of(probe_seed, n - axis_ends);
        for (std::size_t j = 0; j < k_; ++j)
            out[j] = uniform_in(box[j], open_unit(g()));
        return;
    }
    case case_kind::sample: {
        std::mt19937_64 g = generator_of(mc_.seed, c - 1 - corners_);
        for (std::size_t j = 0; j < k_; ++j) {
            const double u = open_unit(g());
            out[j] = mc_.distribution == sample_distribution::normal ? normal_in(box[j], u)
                                                                     : uniform_in(box[j], u);
        }
        return;
    }
    }
}

std::string box_cases::name(std::size_t c, std::span<const std::string> names) const {
    switch (kind_of(c)) {
    case case_kind::nominal:
        return "nominal";
    case case_kind::corner: {
        std::string text;
        for (std::size_t j = 0; j < k_; ++j) {
            if (j) text += ' ';
            text += names[j] + (((c - 1) >> j & 1) ? '+' : '-');
        }
        return text;
    }
    case case_kind::probe:
        return "probe " + std::to_string(c - corners_);
    case case_kind::sample:
        return "sample " + std::to_string(c - corners_ - probes_);
    }
    return "";
}

} // namespace mline
