// Touchstone 1.1 two-port data: "# HZ S <format> R <zref>", then one line per frequency with
// S11, S21, S12, S22, every number shortest round-trip.
#pragma once

#include <string>
#include <string_view>

#include "lines/line_section.hpp"

namespace mline {

enum class touchstone_format { ri, ma, db };

// The dB of a magnitude below 1e-20, zero included, is written as this floor: a Touchstone
// file has no -inf, and nothing measurable lies below it.
inline constexpr double touchstone_db_floor = -400;

// Whether every parameter is finite: the only lines that may be written.
bool touchstone_line_is_finite(const lines::two_port& s);

void append_touchstone_options(std::string& out, touchstone_format format, double zref_ohm);
void append_touchstone_line(std::string& out, touchstone_format format, double f_hz,
                            const lines::two_port& s);

} // namespace mline
