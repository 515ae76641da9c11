// --picture FILE.svg: a solved cross-section drawn to scale, its layers labelled, with the
// field's strength as colour and equipotential lines.
#pragma once

#include <optional>
#include <string>

#include "fields/field_solution.hpp"
#include "tools/mline/commands/commands.hpp"
#include "tools/mline/files/plot_file.hpp"

namespace mline {

// The SVG text. Two signals are driven differentially (+1 V and -1 V), otherwise the first
// signal at 1 V and the others at 0 V.
std::string field_picture_svg(const fields::cross_section& cs, const fields::field_solution& s);

// Writes it (SVG, or PNG for a name ending in .png) whole or not at all.
std::optional<run_failure> write_field_picture(const std::string& path,
                                               const fields::cross_section& cs,
                                               const fields::field_solution& s,
                                               int dpi = default_png_dpi);

} // namespace mline
