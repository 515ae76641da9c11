// The conductor the field tests build their cross-sections of: a rectangle of width w and
// thickness t (0: a thin strip) whose left edge is at x_left and bottom at y.
#pragma once

#include <string>
#include <utility>

#include "fields/cross_section.hpp"

inline fields::conductor strip(double x_left, double w, double y, double t = 0, bool signal = true,
                               std::string name = "", double rho_ohm_m = 0) {
    fields::conductor c;
    c.name = std::move(name);
    c.x_left_m = x_left;
    c.width_m = w;
    c.y_bottom_m = y;
    c.thickness_m = t;
    c.signal = signal;
    c.rho_ohm_m = rho_ohm_m;
    return c;
}
