// A plot written to the file a --plot or --smith option names: SVG, or PNG when the name
// ends in .png; any other name is refused before the run starts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/mline/commands/commands.hpp"

namespace mline {

enum class plot_file_kind { svg, png };

// Pixels per SVG pixel of a PNG plot: sharp in a report at its printed size.
inline constexpr double png_scale = 2;

// The kind of file the name asks for, or the reason it cannot be written (status 2 for a
// name that is neither, 1 for a PNG in a build without PNG rendering).
std::optional<run_failure> check_plot_file_name(std::string_view option, const std::string& path,
                                                plot_file_kind& kind);

// Writes the picture whole or not at all.
std::optional<run_failure> write_plot_file(const std::string& path, plot_file_kind kind,
                                           const std::string& svg);

} // namespace mline
