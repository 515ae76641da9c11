/*
 * Builds report text in two steps: a catalogue template is filled with its values, then the
 * finished text is wrapped in the vexrtl layout; math reports skip the first step and wrap the
 * caller's text. vex_compose_message does not compare shapes itself, so vex_values_suit has to be
 * asked first. No state is kept between calls.
 */
#include "runtime/report_compose.hpp"

#include <cstring>

namespace {

const char* template_of(vex_code code) {
    const char* pattern = vex_catalogue_lookup(code);
    // The + 1 counts the terminating zero, so a template of 392 characters is the longest
    // accepted.
    if (pattern == nullptr || std::strlen(pattern) + 1 > vex_template_area)
        return vex_message_not_found;
    return pattern;
}

// The line end a template closes with: CR LF, a line feed alone, or none.
std::size_t line_end_length(const char* pattern) {
    const std::size_t n = std::strlen(pattern);
    if (n >= 2 && pattern[n - 2] == '\r' && pattern[n - 1] == '\n') return 2;
    if (n >= 1 && pattern[n - 1] == '\n') return 1;
    return 0;
}

} // namespace

bool vex_values_suit(vex_code code, const vex_message_values& values) {
    const vex_catalogue_entry* entry = vex_catalogue_find(code);
    return entry == nullptr || entry->shape == values.shape;
}

void vex_compose_message(char (&text)[vex_text_area], vex_code code,
                         const vex_message_values& values) {
    const char* pattern = template_of(code);
    if (values.count == 0) {
        std::size_t n = std::strlen(pattern);
        if (n > sizeof text - 1) n = sizeof text - 1;
        std::memcpy(text, pattern, n);
        text[n] = '\0';
        return;
    }
    const std::size_t length =
        vex_format_args(text, sizeof text, pattern, values.args, values.count);
    // The formatter returns the untruncated length, so anything above 395 means the text was cut.
    if (length <= sizeof text - 1) return;
    // Cut: the template's line end takes the last places of the area.
    const std::size_t end = line_end_length(pattern);
    // With a CR LF ending, end is 2: the pair lands at 393 and 394, the zero at 395.
    std::memcpy(text + sizeof text - 1 - end, pattern + std::strlen(pattern) - end, end);
    text[sizeof text - 1] = '\0';
}

const char* vex_severity_prefix(vex_code code) {
    static constexpr const char* prefixes[] = {"vexrtl", "vexrtl: info", "vexrtl: error",
                                               "vexrtl: severe"};
    // The mask keeps the index within the four prefixes.
    return prefixes[vex_severity_of(code) & 3u];
}

std::size_t vex_compose_vexrtl(char* out, std::size_t size, vex_code code, const char* text) {
    return vex_format(out, size, "%s (%i): %s", vex_severity_prefix(code), vex_number_of(code),
                      text);
}

std::size_t vex_compose_math(char* out, std::size_t size, int number, const char* text) {
    return vex_format(out, size, "\r\nrun-time error M%d: MATH\r\n- %s\r\n", number, text);
}
