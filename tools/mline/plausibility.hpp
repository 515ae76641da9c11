// Values that a model accepts but a board rarely has: a warning that names the option, so
// that a slipped unit (--h 1.6m) or a mistyped number is seen before its results are used.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mline {

// The warning for the option's values, or nothing when they are all plausible.
std::optional<std::string> implausible_value_warning(std::string_view option, std::string_view text,
                                                     const std::vector<double>& values);

} // namespace mline
