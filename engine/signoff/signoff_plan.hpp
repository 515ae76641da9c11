// What a sign-off run asks for beside its rows: the tolerances of named scalars of the run
// (the line's numeric inputs, or a stackup's parameters), a Monte Carlo draw over them, and
// the limits that each output key must keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/signoff/tolerance_range.hpp"

namespace mline {

struct toleranced_scalar {
    std::string name; // as the models write it in braces: "w", "mask-t"
    tolerance_range range;
    std::string text; // as typed, for messages
};

enum class sample_distribution {
    uniform, // over [lo, hi]
    normal,  // about the nominal, the range's ends at 3 sigma (each side its own sigma)
};

struct monte_carlo_plan {
    std::size_t samples = 0; // 0: no Monte Carlo
    std::uint64_t seed = 1;
    sample_distribution distribution = sample_distribution::uniform;
};

// A key's values within [lo, hi]; an open end is infinite.
struct key_limit {
    std::string key;
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    std::string text; // as typed: "z0_ohm=45:55"

    bool holds(double value) const { return value >= lo && value <= hi; }
};

struct signoff_plan {
    std::vector<toleranced_scalar> scalars;
    monte_carlo_plan monte_carlo;
    std::vector<key_limit> limits;
    // A sample inside the box beyond the corners' extremes by more than this fraction of
    // the key's scale says that the key is not monotone there (the field solver's accuracy
    // for its runs, lest its mesh's steps be taken for a turn).
    double beyond_margin = 1e-9;
    // Not empty: the Monte Carlo values of this key are kept in each row (for a histogram).
    std::string kept_key;

    bool active() const { return !scalars.empty() || !limits.empty(); }
};

// The most toleranced scalars: 2^12 corners.
inline constexpr std::size_t max_toleranced_scalars = 12;
// The most Monte Carlo samples of one point.
// The most Monte Carlo samples of one point: each key keeps its samples for the percentiles.
inline constexpr std::size_t max_monte_carlo_samples = 100'000;

} // namespace mline
