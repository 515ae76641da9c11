/*
 * Holds the table of quantities a run can output, and the queries over it. An entry ties a key to
 * its unit, a display heading with its scale factor, the kind of source, the line types and column
 * sets it belongs to, and a function that reads it from a row. quantities_for and find_quantity
 * pick entries; known_in then tells for one row whether the value means anything. Values come out
 * unscaled: a height of 0.0016 m reads 0.0016, and the factor 1e3 makes it 1.6 under "h [mm]". The
 * table is constant, and the queries hand out pointers into it.
 */
#include "engine/quantities.hpp"

#include <cmath>

#include "lines/constants.hpp"

namespace mline {

namespace {

using namespace columns;

// The first mode slot. It serves single lines too: their only mode is stored there, so the entries
// for Z0, eeff and the losses of a single line read through this function just as the even-mode
// entries of a pair do.
const lines::mode_values& even(const row& r) {
    return r.result.modes[0];
}
// The second mode slot, which has a meaning only for a coupled pair. Each table entry that reads
// it is limited to coupled lines; a new entry that uses it needs the same limit, or a single line
// would show a mode that was not solved.
const lines::mode_values& odd(const row& r) {
    return r.result.modes[1];
}
// Converts nepers to decibels, at about 8.686 dB per neper, so an attenuation of 0.1 Np/m becomes
// 0.8686 dB/m. The conversion is linear, so conductor and dielectric losses can be converted one
// by one and then added, and a loss over the length is the loss per metre times len_m: 0.8686 dB/m
// over 0.05 m is 0.0434 dB.
double db(double np) {
    return np * lines::db_per_neper;
}
// Coupling factor of a pair from its two mode impedances, as a voltage ratio in decibels. With 60
// and 40 ohm the ratio is 20 / 100 = 0.2, which gives about -13.98 dB. For positive impedances the
// ratio stays below 1, so the result is negative; the coupling target column is forced negative
// for the same reason, so a target entered as 10 or as -10 reads -10 beside it.
double coupling_db(double z_even, double z_odd) {
    // The absolute value keeps the logarithm defined when the odd-mode impedance is the larger
    // one; swapping the two impedances gives the same figure. Two equal impedances mean no
    // coupling, and the logarithm of zero then yields minus infinity.
    return 20 * std::log10(std::fabs((z_even - z_odd) / (z_even + z_odd)));
}

// The inputs first, then the results, the extras and the synthesis columns; within each,
// the table's order. A single line's keys and their order are those of earlier versions.
const quantity table[] = {
    {"er", "", "er", 1, "relative permittivity of the substrate", quantity_source::input, all_lines, inputs,
     [](const row& r) { return r.section.er; }},
    {"h_m", "m", "h [mm]", 1e3, "substrate height (stripline: below the strip)", quantity_source::input,
     all_lines, inputs, [](const row& r) { return r.section.h_m; }},
    {"h_above_m", "m", "h above [mm]", 1e3, "dielectric from the strip's top to the upper plane",
     quantity_source::input, taking(input_id::h_above), inputs, [](const row& r) { return r.section.h_above_m; }},
    {"w_m", "m", "w [mm]", 1e3, "strip width (each strip of a pair)", quantity_source::input, all_lines, inputs,
     [](const row& r) { return r.section.w_m; }},
    {"s_m", "m", "s [mm]", 1e3, "gap between the two strips", quantity_source::input, taking(input_id::s), inputs,
     [](const row& r) { return r.section.s_m; }},
    {"g_m", "m", "g [mm]", 1e3, "gap from the strip to each coplanar ground", quantity_source::input,
     taking(input_id::g), inputs, [](const row& r) { return r.section.g_m; }},
    {"ground_w_m", "m", "ground w [mm]", 1e3, "width of each coplanar ground (0: semi-infinite)",
     quantity_source::input, taking(input_id::ground_w), inputs, [](const row& r) { return r.section.ground_w_m; }},
    {"layer_gap_m", "m", "layer gap [mm]", 1e3, "dielectric between the two strips (broadside)",
     quantity_source::input, taking(input_id::layer_gap), inputs, [](const row& r) { return r.section.layer_gap_m; }},
    {"offset_m", "m", "offset [mm]", 1e3, "horizontal offset of the strips' centres (broadside)",
     quantity_source::input, taking(input_id::offset), inputs, [](const row& r) { return r.section.offset_m; }},
    {"t_m", "m", "t [um]", 1e6, "strip thickness", quantity_source::input, all_lines, inputs,
     [](const row& r) { return r.section.t_m; }},
    {"f_hz", "Hz", "f [GHz]", 1e-9, "frequency", quantity_source::input, all_lines, inputs,
     [](const row& r) { return r.f_hz; }},
    {"len_m", "m", "len [mm]", 1e3,
     "line length (given, or in synthesis the length of the phase asked for)", quantity_source::input, all_lines,
     inputs, [](const row& r) { return r.len_m; }},

    // A single line.
    {"z0_static_ohm", "ohm", "Z0 static [ohm]", 1, "characteristic impedance, quasi-static",
     quantity_source::quasi_static, single_lines, results, [](const row& r) { return even(r).z0_static_ohm; }},
    {"eeff_static", "", "eeff static", 1, "effective permittivity, quasi-static", quantity_source::quasi_static,
     single_lines, results, [](const row& r) { return even(r).eeff_static; }},
    {"z0_ohm", "ohm", "Z0 [ohm]", 1, "characteristic impedance at f", quantity_source::dispersion, single_lines,
     results | main, [](const row& r) { return even(r).z0_ohm; }},
    {"eeff", "", "eeff", 1, "effective permittivity at f", quantity_source::dispersion, single_lines,
     results | main, [](const row& r) { return even(r).eeff; }},
    {"loss_conductor_db_per_m", "dB/m", "cond. loss [dB/m]", 1, "conductor loss", quantity_source::conductor_loss,
     single_lines, results, [](const row& r) { return db(even(r).alpha_c_np_per_m); }},
    {"loss_dielectric_db_per_m", "dB/m", "diel. loss [dB/m]", 1, "dielectric loss",
     quantity_source::dielectric_loss, single_lines, results, [](const row& r) { return db(even(r).alpha_d_np_per_m); }},
    {"wavelength_m", "m", "wavelength [mm]", 1e3, "guided wavelength at f", quantity_source::derived,
     single_lines, results, [](const row& r) { return r.propagation[0].wavelength_m; }, true},
    {"delay_s_per_m", "s/m", "delay [ns/m]", 1e9, "propagation delay per length", quantity_source::derived,
     single_lines, results, [](const row& r) { return r.propagation[0].delay_s_per_m; }},
    {"phase_deg", "deg", "phase [deg]", 1, "phase over the length at f", quantity_source::derived, single_lines,
     results | main_with_length, [](const row& r) { return r.propagation[0].phase_deg; }},
    {"r_ohm_per_m", "ohm/m", "R' [ohm/m]", 1, "series resistance per length", quantity_source::line_matrices,
     single_lines, results, [](const row& r) { return r.result.rlgc.r_ohm_per_m.m11; }},
    {"l_h_per_m", "H/m", "L' [nH/m]", 1e9, "inductance per length", quantity_source::line_matrices, single_lines,
     results, [](const row& r) { return r.result.rlgc.l_h_per_m.m11; }},
    {"g_s_per_m", "S/m", "G' [S/m]", 1, "shunt conductance per length", quantity_source::line_matrices,
     single_lines, results, [](const row& r) { return r.result.rlgc.g_s_per_m.m11; }},
    {"c_f_per_m", "F/m", "C' [pF/m]", 1e12, "capacitance per length", quantity_source::line_matrices,
     single_lines, results, [](const row& r) { return r.result.rlgc.c_f_per_m.m11; }},
    {"loss_conductor_db", "dB", "cond. loss [dB]", 1, "conductor loss over the length", quantity_source::derived,
     single_lines, length_loss, [](const row& r) { return db(even(r).alpha_c_np_per_m) * r.len_m; }},
    {"loss_dielectric_db", "dB", "diel. loss [dB]", 1, "dielectric loss over the length",
     quantity_source::derived, single_lines, length_loss,
     [](const row& r) { return db(even(r).alpha_d_np_per_m) * r.len_m; }},
    {"loss_db_per_m", "dB/m", "loss [dB/m]", 1, "total loss, conductor and dielectric", quantity_source::derived,
     single_lines, extra | main,
     [](const row& r) { return db(even(r).alpha_c_np_per_m) + db(even(r).alpha_d_np_per_m); }},
    {"loss_db", "dB", "loss [dB]", 1, "total loss over the length", quantity_source::derived, single_lines,
     extra | main_with_length,
     [](const row& r) { return (db(even(r).alpha_c_np_per_m) + db(even(r).alpha_d_np_per_m)) * r.len_m; }},

    // A coupled pair: the even mode, the odd mode, and the pair's matrices.
    {"z_even_static_ohm", "ohm", "Ze static [ohm]", 1, "even-mode impedance, quasi-static",
     quantity_source::quasi_static, coupled_lines, results, [](const row& r) { return even(r).z0_static_ohm; }},
    {"z_odd_static_ohm", "ohm", "Zo static [ohm]", 1, "odd-mode impedance, quasi-static",
     quantity_source::quasi_static, coupled_lines, results, [](const row& r) { return odd(r).z0_static_ohm; }},
    {"z_diff_static_ohm", "ohm", "Zdiff static [ohm]", 1,
     "differential impedance 2 z_odd, quasi-static", quantity_source::quasi_static, coupled_lines, results,
     [](const row& r) { return 2 * odd(r).z0_static_ohm; }},
    {"z_common_static_ohm", "ohm", "Zcomm static [ohm]", 1,
     "common-mode impedance z_even/2, quasi-static", quantity_source::quasi_static, coupled_lines, results,
     [](const row& r) { return even(r).z0_static_ohm / 2; }},
    {"eeff_even_static", "", "eeff e static", 1, "even-mode effective permittivity, quasi-static",
     quantity_source::quasi_static, coupled_lines, results, [](const row& r) { return even(r).eeff_static; }},
    {"eeff_odd_static", "", "eeff o static", 1, "odd-mode effective permittivity, quasi-static",
     quantity_source::quasi_static, coupled_lines, results, [](const row& r) { return odd(r).eeff_static; }},
    {"z_even_ohm", "ohm", "Ze [ohm]", 1, "even-mode impedance at f", quantity_source::dispersion, coupled_lines,
     results | main, [](const row& r) { return even(r).z0_ohm; }},
    {"z_odd_ohm", "ohm", "Zo [ohm]", 1, "odd-mode impedance at f", quantity_source::dispersion, coupled_lines,
     results | main, [](const row& r) { return odd(r).z0_ohm; }},
    {"z_diff_ohm", "ohm", "Zdiff [ohm]", 1, "differential impedance 2 z_odd at f", quantity_source::dispersion,
     coupled_lines, results | main, [](const row& r) { return 2 * odd(r).z0_ohm; }},
    {"z_common_ohm", "ohm", "Zcomm [ohm]", 1, "common-mode impedance z_even/2 at f", quantity_source::dispersion,
     coupled_lines, results, [](const row& r) { return even(r).z0_ohm / 2; }},
    {"eeff_even", "", "eeff e", 1, "even-mode effective permittivity at f", quantity_source::dispersion,
     coupled_lines, results | main, [](const row& r) { return even(r).eeff; }},
    {"eeff_odd", "", "eeff o", 1, "odd-mode effective permittivity at f", quantity_source::dispersion,
     coupled_lines, results | main, [](const row& r) { return odd(r).eeff; }},
    {"coupling_db", "dB", "coupling [dB]", 1,
     "coupling factor 20 log10 |(z_even - z_odd)/(z_even + z_odd)| at f", quantity_source::derived, coupled_lines,
     results | main, [](const row& r) { return coupling_db(even(r).z0_ohm, odd(r).z0_ohm); }},
    {"loss_conductor_even_db_per_m", "dB/m", "cond. loss e [dB/m]", 1, "even-mode conductor loss",
     quantity_source::conductor_loss, coupled_lines, results, [](const row& r) { return db(even(r).alpha_c_np_per_m); }},
    {"loss_conductor_odd_db_per_m", "dB/m", "cond. loss o [dB/m]", 1, "odd-mode conductor loss",
     quantity_source::conductor_loss, coupled_lines, results, [](const row& r) { return db(odd(r).alpha_c_np_per_m); }},
    {"loss_dielectric_even_db_per_m", "dB/m", "diel. loss e [dB/m]", 1, "even-mode dielectric loss",
     quantity_source::dielectric_loss, coupled_lines, results, [](const row& r) { return db(even(r).alpha_d_np_per_m); }},
    {"loss_dielectric_odd_db_per_m", "dB/m", "diel. loss o [dB/m]", 1, "odd-mode dielectric loss",
     quantity_source::dielectric_loss, coupled_lines, results, [](const row& r) { return db(odd(r).alpha_d_np_per_m); }},
    {"wavelength_even_m", "m", "wavelength e [mm]", 1e3, "even-mode guided wavelength at f",
     quantity_source::derived, coupled_lines, results, [](const row& r) { return r.propagation[0].wavelength_m; }, true},
    {"wavelength_odd_m", "m", "wavelength o [mm]", 1e3, "odd-mode guided wavelength at f",
     quantity_source::derived, coupled_lines, results, [](const row& r) { return r.propagation[1].wavelength_m; }, true},
    {"delay_even_s_per_m", "s/m", "delay e [ns/m]", 1e9, "even-mode delay per length", quantity_source::derived,
     coupled_lines, results, [](const row& r) { return r.propagation[0].delay_s_per_m; }},
    {"delay_odd_s_per_m", "s/m", "delay o [ns/m]", 1e9, "odd-mode delay per length", quantity_source::derived,
     coupled_lines, results, [](const row& r) { return r.propagation[1].delay_s_per_m; }},
    {"phase_even_deg", "deg", "phase e [deg]", 1, "even-mode phase over the length at f",
     quantity_source::derived, coupled_lines, results, [](const row& r) { return r.propagation[0].phase_deg; }},
    {"phase_odd_deg", "deg", "phase o [deg]", 1, "odd-mode phase over the length at f", quantity_source::derived,
     coupled_lines, results, [](const row& r) { return r.propagation[1].phase_deg; }},
    {"r11_ohm_per_m", "ohm/m", "R11' [ohm/m]", 1, "series resistance matrix, strip 1",
     quantity_source::line_matrices, coupled_lines, results, [](const row& r) { return r.result.rlgc.r_ohm_per_m.m11; }},
    {"r12_ohm_per_m", "ohm/m", "R12' [ohm/m]", 1, "series resistance matrix, mutual",
     quantity_source::line_matrices, coupled_lines, results, [](const row& r) { return r.result.rlgc.r_ohm_per_m.m12; }},
    {"r22_ohm_per_m", "ohm/m", "R22' [ohm/m]", 1, "series resistance matrix, strip 2",
     quantity_source::line_matrices, coupled_lines, results, [](const row& r) { return r.result.rlgc.r_ohm_per_m.m22; }},
    {"l11_h_per_m", "H/m", "L11' [nH/m]", 1e9, "inductance matrix, strip 1", quantity_source::line_matrices,
     coupled_lines, results, [](const row& r) { return r.result.rlgc.l_h_per_m.m11; }},
    {"l12_h_per_m", "H/m", "L12' [nH/m]", 1e9, "inductance matrix, mutual", quantity_source::line_matrices,
     coupled_lines, results, [](const row& r) { return r.result.rlgc.l_h_per_m.m12; }},
    {"l22_h_per_m", "H/m", "L22' [nH/m]", 1e9, "inductance matrix, strip 2", quantity_source::line_matrices,
     coupled_lines, results, [](const row& r) { return r.result.rlgc.l_h_per_m.m22; }},
    {"g11_s_per_m", "S/m", "G11' [S/m]", 1, "shunt conductance matrix, strip 1", quantity_source::line_matrices,
     coupled_lines, results, [](const row& r) { return r.result.rlgc.g_s_per_m.m11; }},
    {"g12_s_per_m", "S/m", "G12' [S/m]", 1, "shunt conductance matrix, mutual", quantity_source::line_matrices,
     coupled_lines, results, [](const row& r) { return r.result.rlgc.g_s_per_m.m12; }},
    {"g22_s_per_m", "S/m", "G22' [S/m]", 1, "shunt conductance matrix, strip 2", quantity_source::line_matrices,
     coupled_lines, results, [](const row& r) { return r.result.rlgc.g_s_per_m.m22; }},
    {"c11_f_per_m", "F/m", "C11' [pF/m]", 1e12, "capacitance matrix, strip 1", quantity_source::line_matrices,
     coupled_lines, results, [](const row& r) { return r.result.rlgc.c_f_per_m.m11; }},
    {"c12_f_per_m", "F/m", "C12' [pF/m]", 1e12, "capacitance matrix, mutual", quantity_source::line_matrices,
     coupled_lines, results, [](const row& r) { return r.result.rlgc.c_f_per_m.m12; }},
    {"c22_f_per_m", "F/m", "C22' [pF/m]", 1e12, "capacitance matrix, strip 2", quantity_source::line_matrices,
     coupled_lines, results, [](const row& r) { return r.result.rlgc.c_f_per_m.m22; }},
    {"loss_conductor_even_db", "dB", "cond. loss e [dB]", 1,
     "even-mode conductor loss over the length", quantity_source::derived, coupled_lines, length_loss,
     [](const row& r) { return db(even(r).alpha_c_np_per_m) * r.len_m; }},
    {"loss_conductor_odd_db", "dB", "cond. loss o [dB]", 1,
     "odd-mode conductor loss over the length", quantity_source::derived, coupled_lines, length_loss,
     [](const row& r) { return db(odd(r).alpha_c_np_per_m) * r.len_m; }},
    {"loss_dielectric_even_db", "dB", "diel. loss e [dB]", 1,
     "even-mode dielectric loss over the length", quantity_source::derived, coupled_lines, length_loss,
     [](const row& r) { return db(even(r).alpha_d_np_per_m) * r.len_m; }},
    {"loss_dielectric_odd_db", "dB", "diel. loss o [dB]", 1,
     "odd-mode dielectric loss over the length", quantity_source::derived, coupled_lines, length_loss,
     [](const row& r) { return db(odd(r).alpha_d_np_per_m) * r.len_m; }},
    {"loss_even_db_per_m", "dB/m", "loss e [dB/m]", 1, "even-mode total loss", quantity_source::derived,
     coupled_lines, extra,
     [](const row& r) { return db(even(r).alpha_c_np_per_m) + db(even(r).alpha_d_np_per_m); }},
    {"loss_odd_db_per_m", "dB/m", "loss o [dB/m]", 1, "odd-mode total loss", quantity_source::derived,
     coupled_lines, extra,
     [](const row& r) { return db(odd(r).alpha_c_np_per_m) + db(odd(r).alpha_d_np_per_m); }},
    {"loss_even_db", "dB", "loss e [dB]", 1, "even-mode total loss over the length", quantity_source::derived,
     coupled_lines, extra | main_with_length,
     [](const row& r) { return (db(even(r).alpha_c_np_per_m) + db(even(r).alpha_d_np_per_m)) * r.len_m; }},
    {"loss_odd_db", "dB", "loss o [dB]", 1, "odd-mode total loss over the length", quantity_source::derived,
     coupled_lines, extra | main_with_length,
     [](const row& r) { return (db(odd(r).alpha_c_np_per_m) + db(odd(r).alpha_d_np_per_m)) * r.len_m; }},

    // Synthesis: each target as given, then the achieved value less the target.
    {"z0_target_ohm", "ohm", "Z0 target [ohm]", 1,
     "target impedance (a coupler: sqrt(z_even z_odd))", quantity_source::target, all_lines,
     z0_goal | coupling_goal, [](const row& r) { return value_of(r.p, input_id::z0); }},
    {"z0_error_ohm", "ohm", "Z0 error [ohm]", 1, "achieved impedance less the target", quantity_source::residual,
     all_lines, z0_goal | coupling_goal, [](const row& r) { return r.residuals.z0_error_ohm; }},
    {"z0_error_percent", "%", "Z0 error [%]", 1, "the classic synthesis' relative impedance error",
     quantity_source::residual, classic_lines, classic_error, [](const row& r) { return r.residuals.z0_error_percent; }},
    {"z_diff_target_ohm", "ohm", "Zdiff target [ohm]", 1, "target differential impedance",
     quantity_source::target, coupled_lines, z_diff_goal, [](const row& r) { return value_of(r.p, input_id::zdiff); }},
    {"z_diff_error_ohm", "ohm", "Zdiff error [ohm]", 1,
     "achieved differential impedance less the target", quantity_source::residual, coupled_lines, z_diff_goal,
     [](const row& r) { return r.residuals.z_diff_error_ohm; }},
    {"z_even_target_ohm", "ohm", "Ze target [ohm]", 1, "target even-mode impedance", quantity_source::target,
     coupled_lines, z_even_odd_goal, [](const row& r) { return value_of(r.p, input_id::z_even); }},
    {"z_even_error_ohm", "ohm", "Ze error [ohm]", 1, "achieved even-mode impedance less the target",
     quantity_source::residual, coupled_lines, z_even_odd_goal, [](const row& r) { return r.residuals.z_even_error_ohm; }},
    {"z_odd_target_ohm", "ohm", "Zo target [ohm]", 1, "target odd-mode impedance", quantity_source::target,
     coupled_lines, z_even_odd_goal, [](const row& r) { return value_of(r.p, input_id::z_odd); }},
    {"z_odd_error_ohm", "ohm", "Zo error [ohm]", 1, "achieved odd-mode impedance less the target",
     quantity_source::residual, coupled_lines, z_even_odd_goal, [](const row& r) { return r.residuals.z_odd_error_ohm; }},
    {"coupling_target_db", "dB", "coupling target [dB]", 1, "target coupling factor", quantity_source::target,
     coupled_lines, coupling_goal, [](const row& r) { return -std::fabs(value_of(r.p, input_id::coupling)); }},
    {"coupling_error_db", "dB", "coupling error [dB]", 1, "achieved coupling less the target",
     quantity_source::residual, coupled_lines, coupling_goal, [](const row& r) { return r.residuals.coupling_error_db; }},
    {"z_common_target_ohm", "ohm", "Zcomm target [ohm]", 1, "target common-mode impedance",
     quantity_source::target, coupled_lines, z_common_goal, [](const row& r) { return value_of(r.p, input_id::z_common); }},
    {"z_common_error_ohm", "ohm", "Zcomm error [ohm]", 1, "achieved common-mode impedance less the target",
     quantity_source::residual, coupled_lines, z_common_goal, [](const row& r) { return r.residuals.z_common_error_ohm; }},
    {"eeff_target", "", "eeff target", 1, "target effective permittivity (a pair: the odd mode's)",
     quantity_source::target, all_lines, eeff_goal, [](const row& r) { return value_of(r.p, input_id::eeff); }},
    {"eeff_error", "", "eeff error", 1, "achieved effective permittivity less the target",
     quantity_source::residual, all_lines, eeff_goal, [](const row& r) { return r.residuals.eeff_error; }},
    {"delay_target_s_per_m", "s/m", "delay target [ns/m]", 1e9,
     "target delay per length (a pair: the odd mode's)", quantity_source::target, all_lines, delay_goal,
     [](const row& r) { return value_of(r.p, input_id::delay); }},
    {"delay_error_s_per_m", "s/m", "delay error [ns/m]", 1e9, "achieved delay per length less the target",
     quantity_source::residual, all_lines, delay_goal, [](const row& r) { return r.residuals.delay_error_s_per_m; }},

    // The materials, after the rest so that the earlier keys keep their places.
    {"tand", "", "tand", 1, "loss tangent of the substrate", quantity_source::input, all_lines, inputs,
     [](const row& r) { return r.section.tand; }},
    {"rho_ohm_m", "ohm*m", "rho [uohm*cm]", 1e8, "resistivity of the strip metal (0: perfect)",
     quantity_source::input, all_lines, inputs, [](const row& r) { return r.section.rho_ohm_m; }},
    {"roughness_m", "m", "rough [um]", 1e6, "RMS surface roughness of the strip", quantity_source::input,
     all_lines, inputs, [](const row& r) { return r.section.roughness_rms_m; }},

    // What the field solver adds to the cross-section, in the runs that give it.
    {"mask_t_m", "m", "mask t [um]", 1e6, "solder mask thickness over the substrate", quantity_source::input,
     surface_lines, mask_layer, [](const row& r) { return value_of(r.p, input_id::mask_t); }},
    {"mask_t_trace_m", "m", "mask t trace [um]", 1e6, "solder mask thickness over the strips",
     quantity_source::input, surface_lines, mask_layer,
     [](const row& r) {
         // The thickness over the strips is optional. Zero or less stands for "not given", and the
         // column then shows the thickness over the substrate.
         const double t = value_of(r.p, input_id::mask_t_trace);
         // With 25 um over the substrate, a trace value of 0 reads as 25 um and a trace value of
         // 15 um reads as 15 um, so the column shows a thickness for the strips in both cases.
         return t > 0 ? t : value_of(r.p, input_id::mask_t);
     }},
    {"mask_er", "", "mask er", 1, "solder mask permittivity", quantity_source::input, surface_lines, mask_layer,
     [](const row& r) { return value_of(r.p, input_id::mask_er); }},
    {"mask_tand", "", "mask tand", 1, "solder mask loss tangent", quantity_source::input, surface_lines,
     mask_layer, [](const row& r) { return value_of(r.p, input_id::mask_tand); }},
    {"cover_h_m", "m", "cover h [mm]", 1e3, "cover layer over the substrate", quantity_source::input,
     surface_lines, cover_layer, [](const row& r) { return value_of(r.p, input_id::cover_h); }},
    {"cover_er", "", "cover er", 1, "cover permittivity", quantity_source::input, surface_lines, cover_layer,
     [](const row& r) {
         // A permittivity of zero or less cannot be a real cover, so it marks a value left out,
         // and the cover is shown with the substrate's permittivity. With a substrate of 4.3, an
         // entry of 0 reads 4.3 and an entry of 3.5 reads 3.5.
         const double er = value_of(r.p, input_id::cover_er);
         return er > 0 ? er : r.section.er;
     }},
    {"cover_tand", "", "cover tand", 1, "cover loss tangent", quantity_source::input, surface_lines, cover_layer,
     [](const row& r) {
         // The test differs from the one for the permittivity: zero is a valid loss tangent, that
         // of a lossless cover, so only a negative value stands for "not given". Over a substrate
         // of 0.02, an entry of 0 reads 0, while -1 reads 0.02. Testing for above zero here would
         // turn a lossless cover into a lossy one in the output.
         const double tand = value_of(r.p, input_id::cover_tand);
         return tand >= 0 ? tand : r.section.tand;
     }},
    {"w_top_m", "m", "w top [mm]", 1e3, "the strip's top width", quantity_source::input, all_lines, top_width,
     [](const row& r) { return value_of(r.p, input_id::w_top); }},
    {"etch_angle_deg", "deg", "etch angle [deg]", 1, "angle of the strip's sides to its base",
     quantity_source::input, all_lines, etch_angle, [](const row& r) { return value_of(r.p, input_id::etch_angle); }},
    {"enclosure_m", "m", "enclosure [mm]", 1e3, "distance of the side walls and lid", quantity_source::input,
     all_lines, enclosure, [](const row& r) { return value_of(r.p, input_id::enclosure); }},

    // The field solver's own figure, in its runs only.
    {"field_error_estimate", "", "field error", 1,
     "the field solver's estimate of its relative error on C and L", quantity_source::field_solver, all_lines,
     field_solver, [](const row& r) { return r.result.error_estimate; }},
    {"field_loss_error_estimate", "", "loss error", 1,
     "the field solver's estimate of its relative error on R and G", quantity_source::field_solver, all_lines,
     field_solver, [](const row& r) { return r.result.loss_error_estimate; }},
};

} // namespace

// Decides whether one registry entry falls within this scope. The answer is drawn from the entry's
// own properties and not from a list of types, so a type added to the registry is sorted into the
// fitting scopes by its flags alone, without a change here.
bool type_scope::holds(const line_type_entry& e) const {
    // The switch has no default, so a compiler that warns of unhandled enumerators can point out a
    // new kind that has no case. Such a kind would otherwise fall through to the input test at the
    // end.
    switch (what) {
    case kind::every:
        return true;
    case kind::single:
        return !e.coupled;
    case kind::coupled:
        return e.coupled;
    case kind::open_top:
        // Open at the top means that the strip is not buried; the scope has no flag of its own for
        // it in the registry entry.
        return !e.buried;
    case kind::classic:
        return e.classic;
    case kind::taking:
        // Leaves the switch for the return below, the one place where the scope's input member is
        // read. For the other kinds its value has no effect.
        break;
    }
    // Holds for the types whose accepted inputs include this one. A scope made for the strip gap
    // s, for instance, takes in the types that are given such a gap and leaves out the others, so
    // a column for a dimension does not turn up for a line that lacks it.
    return has(e.takes, input);
}

// Turns a scope into a set of line types by testing each registry entry. The result is a bit mask,
// so a later membership test need not go through the registry again. A scope that no entry
// satisfies gives the empty set, and a quantity with that set would apply to no line.
type_set types_of(type_scope scope) {
    type_set set = 0;
    // The bits are joined with OR, so the order of the registry does not matter, and two entries
    // of the same type would leave the set as one does.
    for (const line_type_entry& e : line_types())
        if (scope.holds(e)) set |= type_bit(e.type);
    return set;
}

// Gives the wording for where a quantity comes from. The views refer to string literals, so they
// stay valid for the whole run and callers may keep them. Target and residual have separate texts:
// the first is what the user asked for, the second is how far the solved line is from it.
std::string_view source_text(quantity_source s) {
    switch (s) {
    case quantity_source::input:
        return "input";
    case quantity_source::target:
        return "synthesis target";
    case quantity_source::residual:
        return "synthesis";
    case quantity_source::quasi_static:
        return "static model";
    case quantity_source::dispersion:
        return "dispersion model";
    case quantity_source::conductor_loss:
        return "conductor-loss model";
    case quantity_source::dielectric_loss:
        return "dielectric-loss model";
    case quantity_source::line_matrices:
        return "line model";
    case quantity_source::field_solver:
        return "field solver";
    // Breaks out to the return after the switch, which gives derived quantities their text and
    // also ends the function for a value outside the enumeration, so that each path returns
    // something.
    case quantity_source::derived:
        break;
    }
    return "derived";
}

// Tells whether this quantity has a meaning in the given row, as opposed to whether it belongs to
// the line type, which quantities_for settles. The two exclusions at the top apply to good rows
// and failed rows alike, so they have to come before the check for failure: a solved row at zero
// frequency still has no wavelength, and a solved closed-form row still has no field error.
bool quantity::known_in(const row& r) const {
    // A wavelength grows without bound as the frequency goes to zero, so the quantities marked
    // with the flag, the guided wavelengths, are unknown there. Delay and phase do not carry the
    // flag and stay known. Written as a negated comparison, the test also catches a frequency that
    // is NaN.
    if (none_at_zero_frequency && !(r.f_hz > 0)) return false;
    // The field solver's own figures: not of a closed-form row beside field rows.
    if (source == quantity_source::field_solver && r.solver != solver_kind::field) return false;
    // A row without an error counts as known from here on, without a look at the number itself.
    // The test for a finite value below is for failed rows only.
    if (!r.failed()) return true;
    // A failed row keeps what was put in and what was aimed at; anything computed from a solution
    // is dropped, even if its field holds some number. If a synthesis for the width fails, the
    // height and the target impedance are still known, the width is NaN and so unknown, and the
    // achieved impedance and its error are unknown because of their source.
    if (source != quantity_source::input && source != quantity_source::target) return false;
    // An input that is not finite (the length of a phase too large) is as unknown as the
    // unsolved dimensions: the row's error says why.
    return std::isfinite(value(r));
}

// The span looks straight into the constant table, so nothing is copied, and it stays valid as
// long as the program's static data. Its order is the table's order, so an entry put in the middle
// shifts the ones after it for anyone who lists them by position.
std::span<const quantity> all_quantities() {
    return table;
}

// Looks an entry up by its key. The match is exact, with case and unit suffix included: "w_m" is
// found, "w" and "W_m" are not. The result points into the table, so the caller must not free it,
// and has to check it for null before use.
const quantity* find_quantity(std::string_view key) {
    // A plain scan from the front, so if a key stood in the table twice, the first entry would win
    // and the second could not be reached by name. Keys therefore have to be unique over all line
    // types, which is why the single line's and the pair's quantities have different ones, such as
    // z0_ohm and z_even_ohm.
    for (const quantity& q : table)
        if (q.key == key) return &q;
    return nullptr;
}

// Picks the columns for one line type and a choice of column sets, in table order. It looks at the
// type and the sets only, so a column may be picked and still have no value in some rows; known_in
// decides that row by row. The pointers refer to the table, and the vector owns just the list of
// them.
std::vector<const quantity*> quantities_for(lines::line_type t, column_set sets) {
    std::vector<const quantity*> out;
    // One shared bit is enough: an entry marked results | main is taken when either set is asked
    // for, and appears once when both are. An empty choice of sets shares no bit with any entry
    // and gives an empty list.
    for (const quantity& q : table)
        if (q.applies_to(t) && (q.sets & sets) != 0) out.push_back(&q);
    return out;
}

} // namespace mline
