// Warnings on standard error, each kind at most once per run.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lines/line_analysis.hpp"

namespace mline {

// Why the models do not hold at all at a point whose flags say so, or nothing: its values
// would mean nothing, so the point is refused.
std::optional<std::string> model_refusal(const lines::line_geometry& g,
                                         const lines::quasi_static_line& qs,
                                         const lines::range_flags& flags);

class run_warnings {
  public:
    run_warnings() = default;
    // Records the warnings in order instead of writing them.
    explicit run_warnings(std::vector<std::pair<int, std::string>>* record) : record_(record) {}

    // Warns about the ranges that the point lies outside, once per model.
    void check(const lines::line_geometry& g, const lines::line_materials& m,
               const lines::range_flags& flags, double f_hz);
    // Warns once under the key (one of the kinds below) with the text.
    void once(int kind, const std::string& text);

    enum kind {
        quasi_static_range,
        dispersion_range,
        conductor_thickness,
        loss_without_thickness,
        classic_ignores,
        kind_count
    };

  private:
    bool said_[kind_count] = {};
    std::vector<std::pair<int, std::string>>* record_ = nullptr;
};

} // namespace mline
