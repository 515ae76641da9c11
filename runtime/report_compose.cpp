#include "runtime/report_compose.hpp"

#include <cstdio>
#include <cstring>

#include "runtime/catalogue.hpp"

namespace {

// snprintf's result, never negative (our formats cannot fail to encode).
std::size_t length_of(int n) {
    return n < 0 ? 0 : static_cast<std::size_t>(n);
}

} // namespace

void vex_compose_message_va(char (&text)[vex_text_area], vex_code code, int count,
                            std::va_list values) {
    const char* pattern = vex_catalogue_lookup(code);
    if (pattern == nullptr || std::strlen(pattern) + 1 > vex_template_area)
        pattern = vex_message_not_found;
    if (count > 0) {
        // vsnprintf stops at the area's end: a substituted text that is too long is cut
        // there instead of running past the area.
        std::vsnprintf(text, sizeof text, pattern, values);
    } else {
        std::size_t n = std::strlen(pattern);
        if (n > sizeof text - 1) n = sizeof text - 1;
        std::memcpy(text, pattern, n);
        text[n] = '\0';
    }
}

void vex_compose_message(char (&text)[vex_text_area], vex_code code, int count, ...) {
    std::va_list values;
    va_start(values, count);
    vex_compose_message_va(text, code, count, values);
    va_end(values);
}

const char* vex_severity_prefix(vex_code code) {
    static constexpr const char* prefixes[] = {"vexrtl", "vexrtl: info", "vexrtl: error",
                                               "vexrtl: severe"};
    return prefixes[vex_severity_of(code) & 3u];
}

std::size_t vex_compose_vexrtl(char* out, std::size_t size, vex_code code, const char* text) {
    return length_of(std::snprintf(out, size, "%s (%i): %s", vex_severity_prefix(code),
                                   vex_number_of(code), text));
}

std::size_t vex_compose_math(char* out, std::size_t size, int number, const char* text) {
    return length_of(
        std::snprintf(out, size, "\r\nrun-time error M%d: MATH\r\n- %s\r\n", number, text));
}
