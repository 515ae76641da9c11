// The boundary of a cross-section cut into straight panels: the faces of the conductors
// (which carry the total charge) and the interfaces between dielectrics (which carry the
// bound charge). Panels are graded toward conductor edges and corners and toward the points
// where interfaces meet conductors, where the charge density is singular.
#pragma once

#include "fields/cross_section.hpp"

#include <exception>
#include <limits>
#include <vector>

namespace fields {

struct xy {
    double x = 0, y = 0;
};

struct panel {
    xy a, b;
    xy mid;
    double length = 0;
    xy tangent; // from a to b
    xy normal;  // tangent turned clockwise: outward on a conductor, from medium_minus to plus
    int conductor = -1;    // the conductor a face belongs to; -1 for a dielectric interface
    bool sheet = false;    // a face of an infinitely thin conductor, with media on both sides
    int medium_minus = -1; // -1: metal
    int medium_plus = -1;
};

// Which planes bound the region; the Green's function holds them exactly.
struct plane_setup {
    bool below = false; // at y = 0
    bool above = false; // at y = top_m
    double top_m = 0;
};

struct discretisation {
    std::vector<panel> panels; // the conductor faces first, then the interfaces
    int conductor_panel_count = 0;
    std::vector<dielectric> media; // by medium index
    plane_setup planes;
    double far_m = 0; // interfaces and planes end at |x - centre| = far_m
    double centre_x_m = 0;
    // A cross-section symmetric about x = centre_x_m is cut on its right half and mirrored:
    // the conductor panels are [right half, their mirrors] with half_conductor panels
    // each, the interfaces likewise with half_interface each.
    bool mirrored = false;
    int half_conductor = 0, half_interface = 0;
};

// The mesh would hold more panels than the budget allowed: thrown while the panels are
// counted, before the mesh grows past the budget.
class panel_budget_exceeded : public std::exception {
  public:
    const char* what() const noexcept override { return "the mesh exceeds its panel budget"; }
};

// The media of a cross-section by the index its meshes give them (discretisation::media).
std::vector<dielectric> media_of(const cross_section& cs);

// Mesh fineness: kappa is the growth of the panel size with the distance from the nearest
// singular point (smaller is finer).
// A cross-section that is exactly mirror-symmetric is meshed on one half and mirrored
// unless use_symmetry is false.
// Throws panel_budget_exceeded as soon as the count passes max_panels, so that the memory
// and time of meshing a cross-section too large for the budget stay bounded by the budget.
discretisation discretise(const cross_section& cs, double kappa, bool use_symmetry = true,
                          int max_panels = std::numeric_limits<int>::max());

} // namespace fields
