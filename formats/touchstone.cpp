/*
 * Turns S-parameters into Touchstone text by appending to a string the caller owns: the option
 * line, the version 2.0 keywords and the data lines. Both overloads of append_touchstone_line send
 * their complex values through append_pair, which writes two numbers in the chosen format, each
 * after a blank. No value is tested while it is written, so the caller asks
 * touchstone_line_is_finite first.
 */
#include "formats/touchstone.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/inputs/number_text.hpp"

namespace mline {

namespace {

// For s = 0.5j, ri gives 0 and 0.5, ma gives 0.5 and 90, and db gives about -6.02 and 90.
void append_pair(std::string& out, touchstone_format format, std::complex<double> s) {
    double a, b;
    switch (format) {
    case touchstone_format::ri:
        a = s.real();
        b = s.imag();
        break;
    case touchstone_format::ma:
        a = std::abs(s);
        b = std::arg(s) * (180 / std::numbers::pi);
        break;
    case touchstone_format::db:
    default:
        // For a zero s the logarithm is -inf and the maximum picks the floor.
        a = std::max(20 * std::log10(std::abs(s)), touchstone_db_floor);
        b = std::arg(s) * (180 / std::numbers::pi);
        break;
    }
    // A zero has no direction: show +0 and an angle of 0, not -0 or 180.
    if (s == std::complex<double>(0, 0)) b = 0;
    // Adding 0.0 turns -0 into +0 and leaves other values as they are.
    out += ' ';
    append_shortest(out, a + 0.0);
    out += ' ';
    append_shortest(out, b + 0.0);
}

} // namespace

void append_touchstone_options(std::string& out, touchstone_format format, double zref_ohm) {
    out += "# HZ S ";
    // Whatever is neither ri nor ma is called DB, matching the default case of append_pair.
    out += format == touchstone_format::ri ? "RI" : format == touchstone_format::ma ? "MA" : "DB";
    out += " R ";
    append_shortest(out, zref_ohm);
    out += '\n';
}

void append_touchstone2_keywords(std::string& out, const touchstone2_keywords& k) {
    out += "[Number of Ports] " + std::to_string(k.ports) + "\n";
    // The data lines hold S11, S21, S12, S22 in version 1.1's order.
    if (k.ports == 2) out += "[Two-Port Data Order] 21_12\n";
    out += "[Number of Frequencies] " + std::to_string(k.frequencies) + "\n";
    if (!k.references_ohm.empty()) {
        out += "[Reference]";
        for (double z : k.references_ohm) {
            out += ' ';
            append_shortest(out, z);
        }
        out += '\n';
    }
    if (!k.mixed_mode_order.empty()) out += "[Mixed-Mode Order] " + k.mixed_mode_order + "\n";
    out += "[Network Data]\n";
}

bool touchstone_line_is_finite(const lines::two_port& s) {
    for (const std::complex<double>& v : {s.s11, s.s21, s.s12, s.s22})
        if (!std::isfinite(v.real()) || !std::isfinite(v.imag())) return false;
    return true;
}

void append_touchstone_line(std::string& out, touchstone_format format, double f_hz,
                            const lines::two_port& s) {
    append_shortest(out, f_hz);
    append_pair(out, format, s.s11);
    append_pair(out, format, s.s21);
    append_pair(out, format, s.s12);
    append_pair(out, format, s.s22);
    out += '\n';
}

bool touchstone_line_is_finite(const lines::four_port& s) {
    for (const auto& row : s)
        for (const std::complex<double>& v : row)
            if (!std::isfinite(v.real()) || !std::isfinite(v.imag())) return false;
    return true;
}

void append_touchstone_line(std::string& out, touchstone_format format, double f_hz,
                            const lines::four_port& s) {
    append_shortest(out, f_hz);
    for (std::size_t i = 0; i < 4; ++i) {
        // The newline goes before rows 2 to 4, so only the first row shares its line with the
        // frequency.
        if (i) out += '\n';
        for (std::size_t j = 0; j < 4; ++j)
            append_pair(out, format, s[i][j]);
    }
    out += '\n';
}

} // namespace mline
