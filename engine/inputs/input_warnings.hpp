// Warnings about the inputs themselves, said before the run: values that a model accepts but
// a board rarely has (so that a slipped unit is seen), and the options that the classic
// model ignores.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mline {

// The warning for the option's values, or nothing when they are all plausible.
std::optional<std::string> implausible_value_warning(std::string_view option, std::string_view text,
                                                     const std::vector<double>& values);

// One warning for each given option that --model classic has no use for; given holds the
// options as written, each with its text.
std::vector<std::string>
classic_ignored_warnings(const std::vector<std::pair<std::string, std::string>>& given);

} // namespace mline
