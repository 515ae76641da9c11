/*
 * Checks that a cross-section is one the solver can hold, after moving conductor faces that nearly
 * lie on a layer boundary exactly onto it. validate() works on the copy that snapped() returns,
 * since it compares bottom heights with 0 and with the stack height by ==. The checks run from the
 * media and planes to the conductors, then the walls and the mask, and the first fault leaves
 * through fail() as a cross_section_error. The caller's structure is not changed, so whoever needs
 * the snapped coordinates must call snapped() too.
 */
#include "fields/cross_section.hpp"

#include <algorithm>
#include <cmath>

namespace fields {

// Adds the layers in the same order as the boundaries in snapped(), so a bottom face snapped to
// the top surface has exactly this height.
double cross_section::stack_height_m() const {
    double h = 0;
    for (const layer& l : layers)
        h += l.thickness_m;
    return h;
}

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw cross_section_error(what);
}

std::string conductor_name(const cross_section& cs, std::size_t i) {
    const std::string& n = cs.conductors[i].name;
    return n.empty() ? "conductor " + std::to_string(i + 1) : "conductor \"" + n + "\"";
}

std::string layer_name(const cross_section& cs, std::size_t i) {
    const std::string& n = cs.layers[i].name;
    return n.empty() ? "layer " + std::to_string(i + 1) : "layer \"" + n + "\"";
}

bool finite_positive(double v) {
    return std::isfinite(v) && v > 0;
}
bool finite_non_negative(double v) {
    return std::isfinite(v) && v >= 0;
}

void check_material(const dielectric& d, const std::string& part) {
    if (!std::isfinite(d.er) || d.er < 1) fail(part + ": the relative permittivity must be >= 1");
    if (!finite_non_negative(d.tand)) fail(part + ": the loss tangent must be >= 0");
}

void check_metal(double rho, double rough, const std::string& part) {
    if (!finite_non_negative(rho)) fail(part + ": the resistivity must be >= 0");
    if (!finite_non_negative(rough)) fail(part + ": the roughness must be >= 0");
}

// The x-extent of a conductor at height y (inside its y-range).
struct span {
    double left, right;
};
// Interpolates the two side edges linearly, with s running from 0 at the bottom face to 1 at the
// top. A strip 0.2 mm wide with a 0.16 mm top has an inset of 0.01 mm on each side at half height;
// a wider top makes the inset negative. Zero thickness returns early because s would divide by it.
span conductor_span_at(const conductor& c, double y) {
    if (c.thickness_m <= 0) return {c.x_left_m, c.x_left_m + c.width_m};
    const double s = std::clamp((y - c.y_bottom_m) / c.thickness_m, 0.0, 1.0);
    const double inset = 0.5 * (c.width_m - c.top_width()) * s;
    return {c.x_left_m + inset, c.x_left_m + c.width_m - inset};
}

// Whether two conductors share a point (overlap or touch). The x-extents change linearly
// with y, so the overlap min(right) - max(left) is concave in y and its maximum over the
// common y-range lies at an end or where two of the edges cross.
bool conductors_meet(const conductor& a, const conductor& b) {
    const double y0 = std::max(a.y_bottom_m, b.y_bottom_m);
    const double y1 = std::min(a.y_bottom_m + a.thickness_m, b.y_bottom_m + b.thickness_m);
    // Equal ends go on, so a conductor standing exactly on another is still compared at that one
    // height.
    if (y0 > y1) return false;
    std::vector<double> ys{y0, y1, 0.5 * (y0 + y1)};
    if (y1 > y0) {
        for (int k = 1; k < 64; ++k)
            ys.push_back(y0 + (y1 - y0) * k / 64.0);
    }
    for (double y : ys) {
        const span sa = conductor_span_at(a, y), sb = conductor_span_at(b, y);
        if (std::min(sa.right, sb.right) >= std::max(sa.left, sb.left)) return true;
    }
    return false;
}

} // namespace

cross_section snapped(const cross_section& in) {
    cross_section cs = in;
    std::vector<double> bounds{0};
    for (const layer& l : cs.layers)
        bounds.push_back(bounds.back() + l.thickness_m);
    // The tolerance follows the stack height: 0.3 mm gives 3e-13 m. The floor of 1e-6 m keeps it
    // above zero when there are no layers.
    const double tol = 1e-9 * std::max(bounds.back(), 1e-6);
    auto snap = [&](double y) {
        for (double b : bounds) {
            if (std::fabs(y - b) <= tol) return b;
        }
        return y;
    };
    for (conductor& c : cs.conductors) {
        // The top is taken from the bottom as given, before the next line moves it; otherwise a
        // shift of the bottom would carry over to the top face.
        const double top = snap(c.y_bottom_m + c.thickness_m);
        c.y_bottom_m = snap(c.y_bottom_m);
        // Zero and negative thicknesses stay as given, so a thin strip remains thin and validate()
        // can still reject a negative one.
        if (c.thickness_m > 0) c.thickness_m = top - c.y_bottom_m;
    }
    return cs;
}

void validate(const cross_section& given) {
    const cross_section cs = snapped(given);
    if (cs.mask && cs.top_plane) fail("solder mask: it needs an open top, without a top plane");
    for (std::size_t i = 0; i < cs.layers.size(); ++i) {
        if (!finite_positive(cs.layers[i].thickness_m))
            fail(layer_name(cs, i) + ": the thickness must be > 0");
        check_material(cs.layers[i].material, layer_name(cs, i));
    }
    check_material(cs.below, "the medium below the stack");
    check_material(cs.above, "the medium above the stack");
    const double top = cs.stack_height_m();
    if (cs.top_plane && cs.layers.empty()) fail("top plane: there is no layer under it");
    for (const auto* p : {&cs.bottom_plane, &cs.top_plane}) {
        if (!*p) continue;
        const std::string part = p == &cs.bottom_plane ? "bottom plane" : "top plane";
        if (!finite_non_negative((*p)->thickness_m)) fail(part + ": the thickness must be >= 0");
        check_metal((*p)->rho_ohm_m, (*p)->roughness.rms_m, part);
    }
    if (cs.conductors.empty()) fail("the cross-section has no conductor");
    bool any_signal = false, any_ground = false;
    for (std::size_t i = 0; i < cs.conductors.size(); ++i) {
        const conductor& c = cs.conductors[i];
        const std::string part = conductor_name(cs, i);
        (c.signal ? any_signal : any_ground) = true;
        if (!finite_positive(c.width_m)) fail(part + ": the width must be > 0");
        if (!std::isfinite(c.thickness_m) || c.thickness_m < 0)
            fail(part + ": the thickness must be >= 0");
        if (!std::isfinite(c.x_left_m) || !std::isfinite(c.y_bottom_m))
            fail(part + ": its position must be finite");
        if (c.top_width_m && !finite_positive(*c.top_width_m))
            fail(part + ": the top width must be > 0");
        if (c.top_width_m && c.thickness_m == 0 && *c.top_width_m != c.width_m)
            fail(part + ": a strip of zero thickness has no separate top width");
        check_metal(c.rho_ohm_m, c.roughness.rms_m, part);
        const double c_top = c.y_bottom_m + c.thickness_m;
        // A ground conductor may stand on the bottom plane, as both are the reference, but a
        // signal there would be shorted to it. The exact comparison with 0 relies on the snapping.
        if (cs.bottom_plane && (c.y_bottom_m < 0 || (c.y_bottom_m == 0 && c.signal)))
            fail(part + (c.y_bottom_m < 0 ? " lies below" : " touches") + " the bottom plane");
        if (cs.top_plane && (c_top > top || (c_top == top && c.signal)))
            fail(part + (c_top > top ? " reaches above" : " touches") + " the top plane");
        // Conductors 0 to i have passed their own size checks by now, so conductors_meet() sees
        // finite extents; j < i tests each pair once.
        for (std::size_t j = 0; j < i; ++j) {
            if (conductors_meet(cs.conductors[j], c))
                fail(part + " overlaps or touches " + conductor_name(cs, j));
        }
    }
    if (!any_signal) fail("the cross-section has no signal conductor");
    if (!cs.bottom_plane && !cs.top_plane && !any_ground)
        fail("the conductors have no reference: add a plane or a ground conductor");
    if (cs.walls) {
        const side_walls& w = *cs.walls;
        if (!std::isfinite(w.x_left_m) || !std::isfinite(w.x_right_m) || w.x_left_m >= w.x_right_m)
            fail("side walls: the left wall must lie left of the right wall");
        if (!cs.bottom_plane || !cs.top_plane)
            fail("side walls: they need a bottom and a top plane to close the enclosure");
        for (std::size_t i = 0; i < cs.conductors.size(); ++i) {
            const conductor& c = cs.conductors[i];
            if (c.x_left_m <= w.x_left_m || c.x_left_m + c.width_m >= w.x_right_m)
                fail(conductor_name(cs, i) + " lies outside or touches the side walls");
        }
    }
    if (cs.mask) {
        const coating& m = *cs.mask;
        if (!finite_positive(m.thickness_m)) fail("solder mask: the thickness must be > 0");
        if (!finite_non_negative(m.thickness_over_conductor_m))
            fail("solder mask: the thickness over the conductors must be >= 0");
        check_material(m.material, "solder mask");
        // A conductor on the top surface is coated; any other must keep out of the coating.
        double highest = top + m.thickness_m;
        std::vector<std::pair<double, double>> bumps;
        for (std::size_t i = 0; i < cs.conductors.size(); ++i) {
            const conductor& c = cs.conductors[i];
            if (c.y_bottom_m == top) {
                // With a 20 um mask, 0 given over the conductors and a 35 um thick strip, the
                // coating reaches 55 um above the stack.
                highest = std::max(highest, top + c.thickness_m + m.over_conductor());
                bumps.push_back(
                    {c.x_left_m - m.over_conductor(), c.x_left_m + c.width_m + m.over_conductor()});
            }
        }
        for (std::size_t i = 0; i < cs.conductors.size(); ++i) {
            const conductor& c = cs.conductors[i];
            if (c.y_bottom_m == top) continue;
            // The limit highest applies across the whole width, not just over the strips. A
            // conductor passes if it ends at or below the surface or starts at or above that
            // height.
            if (c.y_bottom_m + c.thickness_m > top && c.y_bottom_m < highest)
                fail(conductor_name(cs, i) + " cuts the solder mask");
        }
        // Once sorted by left edge, the coated extents are all disjoint if each neighbouring pair
        // is, so one pass is enough. With 20 um over the conductors, a 30 um gap is rejected and a
        // 50 um gap passes.
        std::sort(bumps.begin(), bumps.end());
        for (std::size_t i = 1; i < bumps.size(); ++i) {
            if (bumps[i].first <= bumps[i - 1].second)
                fail("solder mask: two conductors on the surface are closer than twice the mask "
                     "thickness over them, which the mask model cannot hold");
        }
    }
}

} // namespace fields
