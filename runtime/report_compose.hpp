// Composing report texts: pure functions over caller-provided areas, no I/O, no allocation,
// no lock (the run-time's own formatter), so the fault handler can compose too.
#pragma once

#include <cstddef>

#include "runtime/catalogue.hpp"
#include "runtime/condition.hpp"
#include "runtime/signal_safe_format.hpp"

// Sizes of the areas a message passes through (terminating zero included): the template
// is taken into the first, the text after substitution into the second.
inline constexpr std::size_t vex_template_area = 393;
inline constexpr std::size_t vex_text_area = 396;

// The text used for a code the catalogue lacks (or whose template is too long).
inline constexpr const char vex_message_not_found[] = "Message not found\n";

// The substitution values of one message, made by the constructor of their shape.
struct vex_message_values {
    vex_shape shape;
    vex_format_arg args[2];
    std::size_t count;

    static vex_message_values none() { return {vex_shape::none, {0, 0}, 0}; }
    static vex_message_values source_line(const char* file, int line) {
        return {vex_shape::source_line, {file, line}, 2};
    }
    static vex_message_values unit_file(int unit, const char* file) {
        return {vex_shape::unit_file, {unit, file}, 2};
    }
    static vex_message_values exception_code(long code) {
        return {vex_shape::exception_code, {code, code}, 2};
    }
    static vex_message_values event_name(const char* name) {
        return {vex_shape::event_name, {name, 0}, 1};
    }
};

// Whether values suit code's template: they have its shape, or the catalogue has no entry
// for code (its "Message not found" takes any values and shows none).
bool vex_values_suit(vex_code code, const vex_message_values& values);

// The message text of code: its template formatted with the values, or copied verbatim (a
// % stays a %) when there are none. A text longer than the area is cut at the area's end and
// keeps the template's line end, so that what follows the message starts on a line of its
// own.
void vex_compose_message(char (&text)[vex_text_area], vex_code code,
                         const vex_message_values& values);

// The prefix of the vexrtl style for the code's severity ("vexrtl", "vexrtl: info",
// "vexrtl: error", "vexrtl: severe").
const char* vex_severity_prefix(vex_code code);

// "%s (%i): %s" with prefix, number and text into out (vex_format convention: returns the
// length of the whole report; writes at most size bytes, zero included).
std::size_t vex_compose_vexrtl(char* out, std::size_t size, vex_code code, const char* text);

// The run-time-error style: CR LF, "run-time error M<number>: MATH", CR LF, "- ", text,
// CR LF. Same return convention.
std::size_t vex_compose_math(char* out, std::size_t size, int number, const char* text);
