// The text of `mline materials`: the substrate presets with their values and sources, the
// metals, and where the user's own file is looked for.
#pragma once

#include <string>
#include <vector>

#include "engine/inputs/materials_file.hpp"

namespace mline {

std::string materials_listing(const std::vector<substrate>& all, const std::string& user_file);
// One substrate name per line, for shell completion.
std::string substrate_names(const std::vector<substrate>& all);

} // namespace mline
