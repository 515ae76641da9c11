// A tolerance on a named scalar of a run, as typed: "±10%" (or "+-10%"), "±0.02mm",
// "+5um/-3um" (either order, each side a percentage or a value) or "LO:HI" (the bounds
// themselves). Values follow the input's unit rules: a length carries its unit unless a unit
// for bare lengths is given.
#pragma once

#include <string_view>
#include <utility>
#include <variant>

#include "engine/inputs/quantity.hpp"
#include "engine/inputs/sweep.hpp"

namespace mline {

struct tolerance_range {
    enum class form { deviation, bounds } kind = form::deviation;
    // deviation: how far below and above the nominal, each as a fraction of its magnitude
    // (relative) or in the base unit; bounds: the low and high values.
    double below = 0, above = 0;
    bool below_relative = false, above_relative = false;

    // The low and high values about a nominal.
    std::pair<double, double> around(double nominal) const;
};

// The range, or why the text is none. rules.option names the input in braces for the unit
// that a bare number suggests.
std::variant<tolerance_range, parse_error>
parse_tolerance_range(std::string_view text, quantity_kind kind, const sweep_rules& rules = {});

} // namespace mline
