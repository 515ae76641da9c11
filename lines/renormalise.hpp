// A four-port's S-parameters referred to other real reference impedances. With the
// pseudo-waves of each port (R. B. Marks and D. F. Williams, "A general waveguide circuit
// theory", J. Res. NIST 97, 1992, eq. 27, for real references), a port's new waves are
//   a' = k (a − r b),  b' = k (b − r a),  r = (Z' − Z)/(Z' + Z),  k = (Z + Z')/(2 √(Z Z')),
// so that S' = K (S − R)(I − R S)⁻¹ K⁻¹ with R and K diagonal. I − R S is invertible for
// any passive S, since |r| < 1.
#pragma once

#include <array>

#include "lines/section.hpp"

namespace lines {

four_port renormalised(const four_port& s, const std::array<double, 4>& from_ohm,
                       const std::array<double, 4>& to_ohm);

} // namespace lines
