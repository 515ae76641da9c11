// The cases of a tolerance box about one point, as values of its k scalars: the nominal, the
// 2^k corners, then either probes inside the box (the k-axis ends and a few fixed random
// points, to find keys that are not monotone) or the Monte Carlo samples. Every case's
// values are a function of its index alone: a sample's are drawn from a generator seeded by
// the run's seed and the sample's number, so any thread may make any case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/signoff/signoff_plan.hpp"

namespace mline {

// One scalar's nominal and its box.
struct scalar_box {
    double nominal = 0, lo = 0, hi = 0;
};

enum class case_kind { nominal, corner, probe, sample };

class box_cases {
  public:
    box_cases(std::size_t scalars, const monte_carlo_plan& mc);

    std::size_t count() const { return count_; }
    std::size_t scalars() const { return k_; }
    case_kind kind_of(std::size_t c) const;
    // Whether the case lies on or inside the box (a normal sample may lie beyond it).
    bool in_box(std::span<const scalar_box> box, std::span<const double> values) const;
    // The values of case c.
    void values(std::size_t c, std::span<const scalar_box> box, std::span<double> out) const;
    // "nominal", "w+ h-" (a corner: each scalar at its high or low end), "probe 3" or
    // "sample 17".
    std::string name(std::size_t c, std::span<const std::string> names) const;

  private:
    std::size_t k_, corners_, probes_, count_;
    monte_carlo_plan mc_;
};

// The standard normal quantile of p in (0, 1).
double normal_quantile(double p);

// A uniform value in (0, 1) from 52 random bits, the centre of its step: never 0 or 1.
double open_unit(std::uint64_t bits);

} // namespace mline
