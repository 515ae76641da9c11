// SVG pictures rendered to PNG with librsvg on cairo, in builds that have them (the option
// MICROSTRIP_PNG); the cross-built static programs do not.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mline {

// Whether this build renders PNG, and if not, a sentence that says which build it is.
bool png_rendering_available();
std::string png_unavailable_reason();

// The PNG file of the picture at scale pixels per SVG pixel, or nullopt with error set.
std::optional<std::string> render_png(std::string_view svg, double scale, std::string& error);

} // namespace mline
