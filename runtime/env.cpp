#include "runtime/env.hpp"

#include <cstdlib>

bool vex_env_value_true(const char* value) {
    if (value == nullptr || *value == '\0') return false;
    char first = *value;
    if (first == 't' || first == 'T' || first == 'y' || first == 'Y') return true;
    // Digits only and not all zeros: decided on the text itself, so a digit string longer
    // than any integer type still reads as the non-zero number it is.
    bool non_zero = false;
    for (const char* p = value; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        if (*p != '0') non_zero = true;
    }
    return non_zero;
}

bool vex_env_true(const char* name) {
    return vex_env_value_true(std::getenv(name));
}
