// Placeholder editing, replaced by the exact one.
#include "console/fixed.hpp"

#include <cstdio>
#include <cstring>

void vex_edit_fixed(float value, int w, int d, char* out) {
    char tmp[512];
    int n = std::snprintf(tmp, sizeof tmp, "%*.*f", w, d, static_cast<double>(value));
    // snprintf returns the length the text needs: 123.456 in F 5.2 becomes 123.46, six characters,
    // so the field is five asterisks.
    if (n != w) {
        std::memset(out, '*', static_cast<std::size_t>(w));
        return;
    }
    std::memcpy(out, tmp, static_cast<std::size_t>(w));
}
