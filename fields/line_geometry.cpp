#include "fields/line_geometry.hpp"

namespace fields {

namespace {

[[noreturn]] void fail(const char* what) {
    throw lines::model_error(what);
}

// The substrate on its ground plane (none for cpw), the strips on its top face.
cross_section on_substrate(const lines::line_section& s, bool ground_plane) {
    cross_section cs;
    cs.layers.push_back({"substrate", s.h_m, {s.er, s.tand}});
    if (ground_plane) cs.bottom_plane = line_plane(s);
    return cs;
}

// One dielectric from the lower plane, h below the strip and h_above over it, to the upper.
cross_section between_planes(const lines::line_section& s) {
    cross_section cs;
    cs.layers.push_back({"dielectric", s.h_m + s.t_m + s.h_above_m, {s.er, s.tand}});
    cs.bottom_plane = line_plane(s);
    cs.top_plane = line_plane(s);
    return cs;
}

void add_single_strip(cross_section& cs, const lines::line_section& s, std::optional<double> top) {
    cs.conductors.push_back(line_strip("strip", true, -0.5 * s.w_m, s.w_m, s.h_m, s, top));
}

void add_pair(cross_section& cs, const lines::line_section& s, std::optional<double> top) {
    if (!(s.s_m > 0)) fail("{s}: the gap must be > 0");
    const double w = s.w_m;
    cs.conductors.push_back(line_strip("1", true, -0.5 * s.s_m - w, w, s.h_m, s, top));
    cs.conductors.push_back(line_strip("2", true, 0.5 * s.s_m, w, s.h_m, s, top));
}

void add_coplanar_grounds(cross_section& cs, const lines::line_section& s,
                          std::optional<double> top) {
    if (!(s.g_m > 0)) fail("{g}: the gap must be > 0");
    // Semi-infinite grounds are cut far enough out that they act as such: the change of the
    // capacitance with a ground edge at c goes as (b/c)^2 (b the outer gap edge).
    const double b = 0.5 * s.w_m + s.g_m;
    const double gw = s.ground_w_m > 0 ? s.ground_w_m : 200 * b;
    // The grounds are etched as the strip is: the same undercut at each side (the top width
    // given is the strip's).
    std::optional<double> ground_top;
    if (top) {
        ground_top = gw - (s.w_m - *top);
        if (!(*ground_top > 0)) fail("{ground-w}: the grounds' top face would vanish");
    }
    cs.conductors.push_back(line_strip("ground left", false, -b - gw, gw, s.h_m, s, ground_top));
    cs.conductors.push_back(line_strip("ground right", false, b, gw, s.h_m, s, ground_top));
}

cross_section microstrip(const lines::line_section& s, std::optional<double> top) {
    cross_section cs = on_substrate(s, true);
    add_single_strip(cs, s, top);
    return cs;
}

cross_section coupled_microstrip(const lines::line_section& s, std::optional<double> top) {
    cross_section cs = on_substrate(s, true);
    add_pair(cs, s, top);
    return cs;
}

cross_section stripline(const lines::line_section& s, std::optional<double> top) {
    cross_section cs = between_planes(s);
    add_single_strip(cs, s, top);
    return cs;
}

cross_section coupled_stripline(const lines::line_section& s, std::optional<double> top) {
    cross_section cs = between_planes(s);
    add_pair(cs, s, top);
    return cs;
}

// The lower strip on h of dielectric, the upper one the layer gap over it, their centres
// offset apart (the lower to the left); h_above over the upper strip.
cross_section broadside_stripline(const lines::line_section& s, std::optional<double> top) {
    if (!(s.layer_gap_m > 0)) fail("{layer-gap}: the gap between the strips must be > 0");
    cross_section cs;
    const double b = s.h_m + 2 * s.t_m + s.layer_gap_m + s.h_above_m;
    cs.layers.push_back({"dielectric", b, {s.er, s.tand}});
    cs.bottom_plane = line_plane(s);
    cs.top_plane = line_plane(s);
    const double x = -0.5 * s.w_m, half = 0.5 * s.offset_m;
    cs.conductors.push_back(line_strip("1", true, x - half, s.w_m, s.h_m, s, top));
    cs.conductors.push_back(
        line_strip("2", true, x + half, s.w_m, s.h_m + s.t_m + s.layer_gap_m, s, top));
    return cs;
}

cross_section cpw(const lines::line_section& s, std::optional<double> top) {
    cross_section cs = on_substrate(s, false);
    add_single_strip(cs, s, top);
    add_coplanar_grounds(cs, s, top);
    return cs;
}

cross_section gcpw(const lines::line_section& s, std::optional<double> top) {
    cross_section cs = on_substrate(s, true);
    add_single_strip(cs, s, top);
    add_coplanar_grounds(cs, s, top);
    return cs;
}

} // namespace

plane line_plane(const lines::line_section& s) {
    return plane{s.t_m, s.rho_ohm_m, lines::surface_of(s)};
}

conductor line_strip(const char* name, bool signal, double x_left, double w, double y,
                     const lines::line_section& s, std::optional<double> top_width) {
    conductor c;
    c.name = name;
    c.signal = signal;
    c.x_left_m = x_left;
    c.width_m = w;
    c.y_bottom_m = y;
    c.thickness_m = s.t_m;
    if (top_width && s.t_m > 0) c.top_width_m = *top_width;
    c.rho_ohm_m = s.rho_ohm_m;
    c.roughness = lines::surface_of(s);
    return c;
}

const line_geometry microstrip_geometry{microstrip, false, true};
const line_geometry coupled_microstrip_geometry{coupled_microstrip};
const line_geometry stripline_geometry{stripline, true};
const line_geometry coupled_stripline_geometry{coupled_stripline, true};
const line_geometry broadside_stripline_geometry{broadside_stripline, true};
const line_geometry cpw_geometry{cpw};
const line_geometry gcpw_geometry{gcpw};

} // namespace fields
