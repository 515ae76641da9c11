// One output row of analyze or synthesize, and the columns that show it.
#pragma once

#include <span>
#include <string>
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
    // Why the row has no values (a model that does not hold there), and the exit status
    // that says so; empty when it has them.
    std::string failure;
    int failure_status = 2;
};

struct column {
    std::string_view key;       // CSV and JSON key
    double result_row::*member; //
    std::string_view heading;   // table heading, with the unit of table_scale
    double table_scale;         // the table shows member × table_scale
    // Whether the row has a value here (null: always). The guided wavelength has none at
    // f = 0: its CSV cell is empty, its JSON key is left out, its table cell is "-".
    bool (*has_value)(const result_row&) = nullptr;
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
