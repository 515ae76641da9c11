/*
 * Holds the output columns as a constant table, each pairing a key and a heading with a pointer to
 * a result_row member. Analysis and synthesis share that table: analysis sees a leading part of it
 * and synthesis the whole, so the order of the entries decides which command shows a column.
 * Columns for the table output alone are kept apart, each in its own function.
 */
#include "tools/mline/result_row.hpp"

namespace mline {

namespace {

constexpr bool has_frequency(const result_row& r) {
    return r.f_hz > 0;
}

// Rows hold SI values and table_scale turns them into the heading's unit, so the two must change
// together: a w_m of 0.003 shows as 3 under "w [mm]".
constexpr column all_columns[] = {
    {"er", &result_row::er, "er", 1},
    {"h_m", &result_row::h_m, "h [mm]", 1e3},
    {"w_m", &result_row::w_m, "w [mm]", 1e3},
    {"t_m", &result_row::t_m, "t [um]", 1e6},
    {"f_hz", &result_row::f_hz, "f [GHz]", 1e-9},
    {"len_m", &result_row::len_m, "len [mm]", 1e3},
    {"z0_static_ohm", &result_row::z0_static_ohm, "Z0 static [ohm]", 1},
    {"eeff_static", &result_row::eeff_static, "eeff static", 1},
    {"z0_ohm", &result_row::z0_ohm, "Z0 [ohm]", 1},
    {"eeff", &result_row::eeff, "eeff", 1},
    {"loss_conductor_db_per_m", &result_row::loss_conductor_db_per_m, "cond. loss [dB/m]", 1},
    {"loss_dielectric_db_per_m", &result_row::loss_dielectric_db_per_m, "diel. loss [dB/m]", 1},
    {"wavelength_m", &result_row::wavelength_m, "wavelength [mm]", 1e3, has_frequency},
    {"delay_s_per_m", &result_row::delay_s_per_m, "delay [ns/m]", 1e9},
    {"phase_deg", &result_row::phase_deg, "phase [deg]", 1},
    {"r_ohm_per_m", &result_row::r_ohm_per_m, "R' [ohm/m]", 1},
    {"l_h_per_m", &result_row::l_h_per_m, "L' [nH/m]", 1e9},
    {"g_s_per_m", &result_row::g_s_per_m, "G' [S/m]", 1},
    {"c_f_per_m", &result_row::c_f_per_m, "C' [pF/m]", 1e12},
    {"z0_target_ohm", &result_row::z0_target_ohm, "Z0 target [ohm]", 1},
    {"z0_error_ohm", &result_row::z0_error_ohm, "Z0 error [ohm]", 1},
};

// The entries before z0_target_ohm. A new analysis column goes ahead of that entry and raises this
// count, or c_f_per_m would drop out of the analysis.
constexpr std::size_t analysis_count = 19;

} // namespace

std::span<const column> analysis_columns() {
    return std::span(all_columns, analysis_count);
}

std::span<const column> synthesis_columns() {
    return std::span(all_columns);
}

const column& conductor_loss_over_length_column() {
    static constexpr column c{"", &result_row::loss_conductor_db, "cond. loss [dB]", 1};
    return c;
}

const column& dielectric_loss_over_length_column() {
    static constexpr column c{"", &result_row::loss_dielectric_db, "diel. loss [dB]", 1};
    return c;
}

const column& relative_error_percent_column() {
    static constexpr column c{"", &result_row::z0_error_percent, "Z0 error [%]", 1};
    return c;
}

// The span given decides what is found: z0_target_ohm is null among the analysis columns.
const column* find_column(std::span<const column> columns, std::string_view key) {
    for (const column& c : columns)
        if (c.key == key) return &c;
    return nullptr;
}

} // namespace mline
