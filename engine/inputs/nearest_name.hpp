// The nearest valid name to a mistyped word, names compared without regard to case: for
// options, units, keys and presets alike.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mline {

// The Levenshtein distance of two words (insertions, deletions and substitutions).
std::size_t edit_distance(std::string_view a, std::string_view b);

// The candidate nearest to word, when it is near enough to be what was meant: at most a
// third of the word's letters away (and at least one), compared as written and with the
// punctuation removed ("fr408" is near "FR-4"); a key's name without its unit is near the
// key ("z0": "z0_ohm"). Ties go to the earlier candidate.
std::optional<std::string> nearest_name(std::string_view word,
                                        std::span<const std::string> candidates);

// " (did you mean X?)" for the nearest candidate, or nothing.
std::string did_you_mean(std::string_view word, std::span<const std::string> candidates);

// "unknown key 'K'; the keys are A, B and C" with the nearest key's hint, for a file's table
// whose key is none of `keys`.
std::string unknown_key_text(std::string_view key, std::span<const std::string> keys);

// Lower case, for names that are matched without regard to case.
std::string lower_case(std::string_view s);

} // namespace mline
