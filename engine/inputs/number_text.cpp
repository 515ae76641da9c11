/*
 * Writes doubles with std::to_chars, which ignores the locale, either in the shortest form that
 * reads back to the same value or to six significant digits.
 */
#include "engine/inputs/number_text.hpp"

#include <charconv>
#include <cmath>

namespace mline {

namespace {

// A NaN is "nan" whatever its sign bit.
template <class T, class... Args>
void append_chars(std::string& out, T value, Args... args) {
    // The shortest form of a double takes at most 24 characters, so 64 leave room.
    char buf[64];
    if (std::isnan(value)) value = std::fabs(value);
    const auto result = std::to_chars(buf, buf + sizeof buf, value, args...);
    out.append(buf, static_cast<std::size_t>(result.ptr - buf));
}

} // namespace

void append_shortest(std::string& out, double value) {
    append_chars(out, value);
}

void append_six_digits(std::string& out, double value) {
    // 0.123456789 becomes 0.123457.
    append_chars(out, value, std::chars_format::general, 6);
}

std::string shortest(double value) {
    std::string s;
    append_shortest(s, value);
    return s;
}

std::string six_digits(double value) {
    std::string s;
    append_six_digits(s, value);
    return s;
}

} // namespace mline
