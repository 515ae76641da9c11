// Placeholder conversions, replaced by the system's own methods.
#include "console/numconv.hpp"

#include <cstdlib>
#include <string>

vex_int32_result vex_text_to_int32(const char* text, std::size_t length) {
    std::string s(text, length);
    return {static_cast<std::int32_t>(std::strtol(s.c_str(), nullptr, 10)), true};
}
vex_single_result vex_text_to_single(const char* text, std::size_t length) {
    std::string s(text, length);
    return {std::strtof(s.c_str(), nullptr), true};
}
vex_double_result vex_text_to_double(const char* text, std::size_t length) {
    std::string s(text, length);
    return {std::strtod(s.c_str(), nullptr), true};
}
std::int32_t vex_truncate_to_int32(double value) {
    return static_cast<std::int32_t>(value);
}
