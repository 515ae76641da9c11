#include "lines/note_text.hpp"

#include <charconv>
#include <cmath>

namespace lines {

std::string note_number(double value) {
    char buf[32];
    // A NaN is "nan" whatever its sign bit.
    const auto r =
        std::to_chars(buf, buf + sizeof buf, std::isnan(value) ? std::fabs(value) : value);
    return std::string(buf, r.ptr);
}

} // namespace lines
