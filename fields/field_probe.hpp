// The potential and the field anywhere in a solved cross-section, for pictures of it.
#pragma once

#include "fields/solve.hpp"

namespace fields {

struct probe {
    double potential_v = 0;
    xy field_v_per_m;
};

// At p, for the signals at the given potentials (volts, in the order of s.signals), from
// the charges of the solution with the dielectrics (the total charge, free and bound, in
// free space with the planes' images).
probe probe_at(const level_solution& s, const Eigen::VectorXd& volts, xy p);

} // namespace fields
