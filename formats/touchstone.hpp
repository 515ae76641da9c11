// Touchstone 1.1 data: "# HZ S <format> R <zref>", then per frequency a two-port's S11,
// S21, S12, S22 on one line, or a four-port's matrix row by row, one row per line (the
// first line starting with the frequency); every number shortest round-trip.
#pragma once

#include <array>
#include <complex>
#include <string>
#include <string_view>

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
void append_touchstone_line(std::string& out, touchstone_format format, double f_hz,
                            const lines::two_port& s);

// s[i][j] = S(i+1)(j+1).
bool touchstone_line_is_finite(const lines::four_port& s);
void append_touchstone_line(std::string& out, touchstone_format format, double f_hz,
                            const lines::four_port& s);

} // namespace mline
