// One output row of analyze or synthesize, and the columns that show it.
#pragma once

#include <span>
#include <string_view>

namespace mline {

struct result_row {
    double er = 0, h_m = 0, w_m = 0, t_m = 0, f_hz = 0, len_m = 0;
    double z0_static_ohm = 0, eeff_static = 0, z0_ohm = 0, eeff = 0;
    double loss_conductor_db_per_m = 0, loss_dielectric_db_per_m = 0;
    double wavelength_m = 0, delay_s_per_m = 0, phase_deg = 0;
    double r_ohm_per_m = 0, l_h_per_m = 0, g_s_per_m = 0, c_f_per_m = 0;
    double z0_target_ohm = 0, z0_error_ohm = 0; // synthesis only
    // Shown in the table only: the losses over len_m, and the dialog's relative error of
    // the classic synthesis.
    double loss_conductor_db = 0, loss_dielectric_db = 0, z0_error_percent = 0;
};

struct column {
    std::string_view key;       // CSV and JSON key
    double result_row::*member; //
    std::string_view heading;   // table heading, with the unit of table_scale
    double table_scale;         // the table shows member × table_scale
};

// The columns of analyze, then the two that synthesize adds.
std::span<const column> analysis_columns();
std::span<const column> synthesis_columns();
// Table-only columns.
const column& conductor_loss_over_length_column();
const column& dielectric_loss_over_length_column();
const column& relative_error_percent_column();

// The column of a key among the given ones, or null.
const column* find_column(std::span<const column> columns, std::string_view key);

} // namespace mline
