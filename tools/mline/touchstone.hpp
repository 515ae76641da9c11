// Touchstone 1.1 two-port data: "# HZ S <format> R <zref>", then one line per frequency with
// S11, S21, S12, S22, every number shortest round-trip.
#pragma once

#include <string>
#include <string_view>

#include "lines/line_section.hpp"

namespace mline {

enum class touchstone_format { ri, ma, db };

void append_touchstone_options(std::string& out, touchstone_format format, double zref_ohm);
void append_touchstone_line(std::string& out, touchstone_format format, double f_hz,
                            const lines::two_port& s);

} // namespace mline
