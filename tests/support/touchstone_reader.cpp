/*
 * Parses Touchstone text in two passes. The first walks the lines, drops comments, applies
 * bracketed keywords and the option line to the result, and pours all data values into one flat
 * list. The second cuts that list into networks, so how the values were wrapped over lines does
 * not matter. Three flags that only ever turn true enforce the order of sections, and any
 * violation throws.
 */
#include "support/touchstone_reader.hpp"

#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// b is an angle in degrees except for RI, where it is the imaginary part. The last return takes a
// as decibels: -20 gives a magnitude of 0.1.
std::complex<double> pair_value(const std::string& format, double a, double b) {
    const double rad = b * std::numbers::pi / 180;
    if (format == "RI") return {a, b};
    if (format == "MA") return std::polar(a, rad);
    return std::polar(std::pow(10.0, a / 20), rad);
}

void fail(const std::string& why) {
    throw std::runtime_error("touchstone: " + why);
}

} // namespace

touchstone_file read_touchstone(const std::string& text, int ports) {
    touchstone_file t;
    t.ports = ports;
    std::istringstream lines(text);
    std::string line;
    bool option_seen = false, data = false, ended = false;
    std::size_t frequencies_said = 0;
    std::vector<double> numbers;
    while (std::getline(lines, line)) {
        // Cutting the comment before the blank test lets comment-only lines pass anywhere, even
        // after [End].
        if (const std::size_t bang = line.find('!'); bang != std::string::npos) line.erase(bang);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (ended) fail("text after [End]");
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first[0] == '[') {
            // Without a ']' find returns npos, the + 1 wraps to 0 and the keyword is empty, which
            // ends in a failure below.
            std::string keyword = line.substr(0, line.find(']') + 1);
            std::istringstream rest(line.substr(keyword.size()));
            keyword = upper(keyword);
            if (keyword == "[VERSION]") {
                if (option_seen) fail("[Version] after the option line");
                rest >> t.version;
            } else if (!option_seen) {
                fail(keyword + " before the option line");
            } else if (keyword == "[NUMBER OF PORTS]") {
                rest >> t.ports;
            } else if (keyword == "[NUMBER OF FREQUENCIES]") {
                rest >> frequencies_said;
            } else if (keyword == "[REFERENCE]") {
                for (double z; rest >> z;)
                    t.references_ohm.push_back(z);
            } else if (keyword == "[MIXED-MODE ORDER]") {
                std::getline(rest >> std::ws, t.mixed_mode_order);
            } else if (keyword == "[TWO-PORT DATA ORDER]") {
                std::string order;
                rest >> order;
                // The swap of S12 and S21 at the end relies on this order, so no other is
                // accepted.
                if (order != "21_12") fail("two-port data order " + order);
            } else if (keyword == "[NETWORK DATA]") {
                data = true;
            } else if (keyword == "[END]") {
                ended = true;
            } else {
                fail("unknown keyword " + keyword);
            }
            continue;
        }
        if (first == "#") {
            if (option_seen) fail("a second option line");
            option_seen = true;
            std::string unit, kind, format, r;
            words >> unit >> kind >> format >> r >> t.r_ohm;
            if (upper(unit) != "HZ" || upper(kind) != "S" || upper(r) != "R")
                fail("option line " + line);
            t.format = upper(format);
            continue;
        }
        if (!option_seen) fail("data before the option line");
        if (t.version == "2.0" && !data) fail("data before [Network Data]");
        // A fresh stream, because words has already consumed the first number.
        std::istringstream values(line);
        for (double v; values >> v;)
            numbers.push_back(v);
        // A word such as "ohm" stops the loop with text left, so eof is not set.
        if (!values.eof()) fail("not a number in " + line);
    }
    if (!option_seen) fail("no option line");
    if (t.version == "2.0" && !ended) fail("no [End]");
    if (t.ports < 1) fail("no port count");
    // The frequency plus two numbers per S-parameter: 2 ports give 1 + 2 * 4 = 9. The port check
    // above must come first.
    const std::size_t per_frequency = 1 + 2 * static_cast<std::size_t>(t.ports * t.ports);
    if (numbers.size() % per_frequency != 0) fail("a network with too few or too many numbers");
    for (std::size_t k = 0; k < numbers.size(); k += per_frequency) {
        t.f_hz.push_back(numbers[k]);
        std::vector<std::complex<double>> s;
        for (std::size_t i = 0; i + 1 < per_frequency; i += 2)
            s.push_back(pair_value(t.format, numbers[k + 1 + i], numbers[k + 2 + i]));
        if (t.ports == 2) std::swap(s[1], s[2]); // S11 S21 S12 S22 on the line
        t.s.push_back(std::move(s));
    }
    // The stated count starts at 0, so 2.0 data without that keyword fails here too.
    if (t.version == "2.0" && frequencies_said != t.f_hz.size())
        fail("[Number of Frequencies] differs from the data");
    if (t.references_ohm.empty())
        t.references_ohm.assign(static_cast<std::size_t>(t.ports), t.r_ohm);
    return t;
}
