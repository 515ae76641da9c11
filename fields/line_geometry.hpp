// The cross-section of each line type of the family as the field solver meshes it: its
// dielectric, its planes and its conductors, built from the line_section. Each type's
// geometry is its own code; the engine's registry of line types points to it, and
// line_adapter adds what any cross-section may carry (a solder mask, a cover layer, a
// trapezoidal etch, an enclosure).
#pragma once

#include <optional>

#include "fields/cross_section.hpp"
#include "lines/line_family.hpp"

namespace fields {

struct line_geometry {
    // The cross-section of the section's strips and planes, each strip with the top width
    // given (none: rectangular). Throws lines::model_error naming the quantity at fault.
    cross_section (*build)(const lines::line_section& s, std::optional<double> top_width_m);
    // Buried between two planes: no surface to coat or cover, and no lid to add.
    bool buried = false;
    // The microstrip dispersion models may scale its static values.
    bool microstrip_dispersion = false;
};

extern const line_geometry microstrip_geometry;
extern const line_geometry coupled_microstrip_geometry;
extern const line_geometry stripline_geometry;
extern const line_geometry coupled_stripline_geometry;
extern const line_geometry broadside_stripline_geometry;
extern const line_geometry cpw_geometry;
extern const line_geometry gcpw_geometry;

// A plane of the section's metal and thickness (a perfect conductor when the strip is).
plane line_plane(const lines::line_section& s);

// A strip of the section's thickness and metal, its bottom face at y.
conductor line_strip(const char* name, bool signal, double x_left, double w, double y,
                     const lines::line_section& s, std::optional<double> top_width);

} // namespace fields
