// Text on a plot: XML escaping, the width a text takes in the plots' sans-serif face, and
// titles wrapped to a width.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mline {

std::string xml_escaped(std::string_view text);

// An estimate of the width in pixels of text at the font size, on the generous side so
// that what is laid out by it does not touch: the advance widths of DejaVu Sans (the face
// "sans-serif" gives on Debian) rounded up by class of letter.
double text_width_px(std::string_view text, double font_px);

// The text broken at blanks into lines no wider than width_px (a word wider than that
// stands on its own line).
std::vector<std::string> wrap_text(std::string_view text, double font_px, double width_px);

} // namespace mline
