/*
 * Adds the partial capacitances above and below the plane of the strip into the static impedance
 * and effective permittivity, counting the slit walls' excess in both the filled and the air line.
 */
#include "lines/coplanar/cpw_mapping.hpp"

#include <cmath>

#include "lines/constants.hpp"
#include "lines/coplanar/backed_coplanar_mapping.hpp"
#include "lines/coplanar/coplanar_moduli.hpp"
#include "lines/thick_slit.hpp"

namespace lines {

coplanar_static cpw_static(double er, double w, double g, double wg, double h, double t) {
    const double ra = numerics::elliptic_k_ratio(air_modulus(w / 2, g, wg));
    const double r1 = numerics::elliptic_k_ratio(substrate_modulus(w / 2, g, wg, h));
    // The air ratio with both slits' walls: C_air/ε0 = 4 ra_t.
    const double ra_t = ra + 0.5 * thick_slit_excess(t / g);
    const double eeff = 1 + (er - 1) / 2 * r1 / ra_t;
    const double z_air = eta0_ohm / (4 * ra_t);
    return {z_air / std::sqrt(eeff), eeff, z_air};
}

coplanar_static gcpw_static(double er, double w, double g, double wg, double h, double t) {
    const double ra = numerics::elliptic_k_ratio(air_modulus(w / 2, g, wg));
    const double r3 = backed_finite_ground_ratio(w / 2, g, wg, h);
    const double slits = 2 * thick_slit_excess(t / g); // C/ε0 of both slits' walls
    // Numerator and denominator are C/(2ε0) and C_air/(2ε0), hence slits / 2. The walls' excess
    // lies in air, so er does not multiply it, and er = 1 gives eeff = 1.
    const double eeff = (ra + er * r3 + slits / 2) / (ra + r3 + slits / 2);
    const double z_air = eta0_ohm / (2 * (r3 + ra) + slits);
    return {z_air / std::sqrt(eeff), eeff, z_air};
}

} // namespace lines
