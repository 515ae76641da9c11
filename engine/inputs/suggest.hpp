// Help for a mistyped word: the nearest valid name, names compared without regard to case,
// and the unit a bare number most likely meant.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/inputs/quantity.hpp"

namespace mline {

// The Levenshtein distance of two words (insertions, deletions and substitutions).
std::size_t edit_distance(std::string_view a, std::string_view b);

// The candidate nearest to word, when it is near enough to be what was meant: at most a
// third of the word's letters away (and at least one). Ties go to the earlier candidate.
std::optional<std::string> nearest_name(std::string_view word,
                                        std::span<const std::string> candidates);

// " (did you mean X?)" for the nearest candidate, or nothing.
std::string did_you_mean(std::string_view word, std::span<const std::string> candidates);

// Lower case, for names that are matched without regard to case.
std::string lower_case(std::string_view s);

// The unit that a bare number of the option most likely meant ("mm" for --h 1.6, "um" for
// --t 35, "GHz" for --f 2.4).
std::string likely_unit(std::string_view option, quantity_kind kind, double value);

} // namespace mline
