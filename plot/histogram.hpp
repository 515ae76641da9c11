// A histogram of samples as a self-contained SVG picture in the line plots' style: a wrapped
// title, the value axis with its unit below, the count of samples up the left, the bars, and
// marks for the nominal value and the limits with a legend beside the frame.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace mline {

struct histogram_data {
    std::string title;
    std::string x_label; // with its unit
    std::vector<double> values;
    std::optional<double> nominal;
    std::optional<double> limit_lo, limit_hi; // the ends of a limit, each when given
};

// The number of bins for n samples: the Rice rule, 2 n^(1/3) (Terrell and Scott, "Oversmoothed
// nonparametric density estimates", J. Am. Stat. Assoc. 80, 1985), within 5 to 60.
std::size_t histogram_bins(std::size_t n);

// The count of values in each of `bins` equal bins over [lo, hi] (hi in the last bin).
std::vector<std::size_t> bin_counts(const std::vector<double>& values, double lo, double hi,
                                    std::size_t bins);

std::string render_histogram(const histogram_data& h);

} // namespace mline
