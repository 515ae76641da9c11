// A plot written to the file a --plot or --smith option names: SVG, or PNG when the name
// ends in .png; any other name is refused before the run starts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/mline/commands/commands.hpp"

namespace mline {

enum class plot_file_kind { svg, png };

// The resolution of a PNG picture (--dpi): an SVG pixel is 1/96 inch, so that the PNG is the
// SVG's size printed at this many dots per inch.
inline constexpr int default_png_dpi = 150;
inline constexpr double svg_pixels_per_inch = 96;

// The kind of file the name asks for, or the reason it cannot be written (status 2 for a
// name that is neither, 1 for a PNG in a build without PNG rendering).
std::optional<run_failure> check_plot_file_name(std::string_view option, const std::string& path,
                                                plot_file_kind& kind);

// Writes the picture whole or not at all.
std::optional<run_failure> write_plot_file(const std::string& path, plot_file_kind kind,
                                           const std::string& svg, int dpi = default_png_dpi);

} // namespace mline
