// A board cross-section as the field solver sees it: a stack of dielectric layers, the
// reference planes, the conductors, an optional conformal coating (solder mask) and side
// walls. A value type; validate() says what is wrong with one, naming the part at fault.
//
// Coordinates: x across the board, y upwards, in metres. The first layer starts at y = 0; a
// bottom plane lies at y = 0 and a top plane at the top of the stack.
#pragma once

#include "lines/line_family.hpp"

#include <optional>
#include <string>
#include <vector>

namespace fields {

struct dielectric {
    double er = 1;
    double tand = 0;
};

struct layer {
    std::string name;
    double thickness_m = 0;
    dielectric material{};
};

// A metal plane of infinite width. Thickness 0 is a perfect conductor; rho 0 too.
struct plane {
    double thickness_m = 0;
    double rho_ohm_m = 0;
    lines::surface_roughness roughness;
};

// A trapezoid (or rectangle) conductor: its bottom face from x_left_m to x_left_m + width_m
// at y_bottom_m, its top face centred over the bottom one. Thickness 0 is an infinitely thin
// strip.
struct conductor {
    std::string name;
    bool signal = true; // false: tied to ground (the reference)
    double x_left_m = 0;
    double width_m = 0;
    double y_bottom_m = 0;
    double thickness_m = 0;
    // The top face's width; unset is a rectangle (the etch of a trapezoid makes it narrower).
    std::optional<double> top_width_m;
    double rho_ohm_m = 0; // 0: a perfect conductor
    lines::surface_roughness roughness;

    double top_width() const { return top_width_m ? *top_width_m : width_m; }
};

// A conformal coating on the top surface of the stack: thickness_m over the bare surface,
// thickness_over_conductor_m over the conductors on that surface (on their tops, and
// measured across on their sides). 0 over the conductors means the same as over the surface.
struct coating {
    double thickness_m = 0;
    double thickness_over_conductor_m = 0;
    dielectric material{};

    double over_conductor() const {
        return thickness_over_conductor_m > 0 ? thickness_over_conductor_m : thickness_m;
    }
};

// Grounded vertical walls at x_left_m and x_right_m, from the bottom plane to the top plane.
struct side_walls {
    double x_left_m = 0;
    double x_right_m = 0;
};

struct cross_section {
    std::vector<layer> layers; // bottom to top
    // The half-spaces below and above the stack where there is no plane.
    dielectric below{};
    dielectric above{};
    std::optional<plane> bottom_plane;
    std::optional<plane> top_plane;
    std::vector<conductor> conductors;
    std::optional<coating> mask;
    std::optional<side_walls> walls;

    double stack_height_m() const;
};

// A cross-section the solver cannot hold; the message names the part at fault.
class cross_section_error : public lines::model_error {
  public:
    using lines::model_error::model_error;
};

// Throws cross_section_error for the first fault found.
void validate(const cross_section& cs);

// The cross-section with each conductor face that lies within rounding of a layer boundary
// moved onto it (a strip given at h = 0.1 + 0.2 mm stands on the surface at 0.3 mm).
cross_section snapped(const cross_section& cs);

} // namespace fields
