// SVG pictures rendered to PNG with librsvg on cairo, in builds that have them (the option
// MICROSTRIP_PNG); the cross-built static programs do not. The program does not link the
// two libraries: they are loaded (dlopen) at the first PNG request, so a run that writes no
// PNG does not pay for loading them and the forty libraries behind them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mline {

// Whether this build renders PNG and its libraries load (the first call loads them), and if
// not, a sentence that says why: the build, or the library that cannot be loaded.
bool png_rendering_available();
std::string png_unavailable_reason();

// The PNG file of the picture at scale pixels per SVG pixel, or nullopt with error set.
std::optional<std::string> render_png(std::string_view svg, double scale, std::string& error);

// The sentence png_unavailable_reason gives when the library of that file name cannot be
// loaded, or "" when it loads (for the tests: the real names are the libraries' sonames).
std::string shared_library_failure(const char* soname);

} // namespace mline
