// Numeric text conversion of the tokens the list-directed reader has delimited.
// Pure functions on the token in place: no state, no allocation, no messages.
#pragma once

#include <cstddef>
#include <cstdint>

struct vex_int32_result {
    std::int32_t value; // 0 on failure
    bool ok;
};
struct vex_single_result {
    float value; // an infinity with the number's sign on failure
    bool ok;
};
struct vex_double_result {
    double value;
    bool ok;
};

vex_int32_result vex_text_to_int32(const char* text, std::size_t length);
vex_single_result vex_text_to_single(const char* text, std::size_t length);
vex_double_result vex_text_to_double(const char* text, std::size_t length);

// Truncation toward zero, then the low 32 bits below 2^63 in magnitude, else 0.
std::int32_t vex_truncate_to_int32(double value);
