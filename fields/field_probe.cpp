/*
 * Superposes the panels' unit-density potentials and fields at one point, weighted by their
 * densities at the given voltages.
 */
#include "fields/field_probe.hpp"

#include "fields/green.hpp"
#include "lines/constants.hpp"

namespace fields {

probe probe_at(const level_solution& s, const Eigen::VectorXd& volts, xy p) {
    const Eigen::VectorXd q = s.sigma * volts;
    probe r;
    // Constant over the cross-section, so the field has no matching term.
    r.potential_v = s.potential_offset.dot(volts);
    for (int j = 0; j < static_cast<int>(s.mesh.panels.size()); ++j) {
        const panel& pn = s.mesh.panels[j];
        // With self false, p's distance alone picks the exact or the quadrature formula.
        r.potential_v += q(j) * panel_potential(pn, p, s.mesh.planes, false);
        const xy e = panel_field(pn, p, s.mesh.planes, false);
        r.field_v_per_m.x += q(j) * e.x;
        r.field_v_per_m.y += q(j) * e.y;
    }
    return r;
}

} // namespace fields
