// Touchstone data: "# HZ S <format> R <zref>", then per frequency a two-port's S11, S21,
// S12, S22 on one line, or a four-port's matrix row by row, one row per line (the first line
// starting with the frequency); every number shortest round-trip. Version 1.1 has that
// alone; version 2.0 (IBIS Open Forum, "Touchstone File Format", version 2.0,
// 2009) puts "[Version] 2.0" before the option line and keywords between it and the data,
// among them each port's reference and the mixed-mode order, and ends with "[End]".
#pragma once

#include <array>
#include <complex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_settings.hpp"
#include "lines/propagation.hpp"
#include "lines/section.hpp"

namespace mline {

// The dB of a magnitude below 1e-20, zero included, is written as this floor: a Touchstone
// file has no -inf, and nothing measurable lies below it.
inline constexpr double touchstone_db_floor = -400;

// Whether every parameter is finite: the only lines that may be written.
bool touchstone_line_is_finite(const lines::two_port& s);

void append_touchstone_options(std::string& out, touchstone_format format, double zref_ohm);

// What version 2.0 says between its option line and its data.
struct touchstone2_keywords {
    int ports = 2;
    std::size_t frequencies = 0;
    std::vector<double> references_ohm; // one per single-ended port
    // "D1,2 D3,4 C1,2 C3,4": the mixed-mode port of each row and column, a differential one
    // Dx,y with x the positive terminal; empty for single-ended data. Its references follow
    // from the single-ended ones: Zx + Zy differential, Zx Zy / (Zx + Zy) common.
    std::string mixed_mode_order;
};
inline constexpr std::string_view touchstone2_version_line = "[Version] 2.0\n";
void append_touchstone2_keywords(std::string& out, const touchstone2_keywords& k);
inline constexpr std::string_view touchstone2_end_line = "[End]\n";
void append_touchstone_line(std::string& out, touchstone_format format, double f_hz,
                            const lines::two_port& s);

// s[i][j] = S(i+1)(j+1).
bool touchstone_line_is_finite(const lines::four_port& s);
void append_touchstone_line(std::string& out, touchstone_format format, double f_hz,
                            const lines::four_port& s);

} // namespace mline
