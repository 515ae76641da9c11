// Composing report texts: pure functions over caller-provided areas, no I/O, no allocation.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "runtime/condition.hpp"

// Sizes of the areas a message passes through (terminating zero included): the template
// is taken into the first, the text after substitution into the second.
inline constexpr std::size_t vex_template_area = 393;
inline constexpr std::size_t vex_text_area = 396;

// The text used for a code the catalogue lacks (or whose template is too long).
inline constexpr const char vex_message_not_found[] = "Message not found\n";

// The message text of code: its template, formatted with the count values when count > 0,
// copied verbatim (a % stays a %) when count is 0. A text longer than the area is cut at
// the area's end, so a long file name never writes past it.
void vex_compose_message_va(char (&text)[vex_text_area], vex_code code, int count,
                            std::va_list values);
void vex_compose_message(char (&text)[vex_text_area], vex_code code, int count, ...);

// The prefix of the vexrtl style for the code's severity ("vexrtl", "vexrtl: info",
// "vexrtl: error", "vexrtl: severe").
const char* vex_severity_prefix(vex_code code);

// "%s (%i): %s" with prefix, number and text into out (snprintf semantics: returns the
// length of the whole report; writes at most size bytes, zero included).
std::size_t vex_compose_vexrtl(char* out, std::size_t size, vex_code code, const char* text);

// The run-time-error style: CR LF, "run-time error M<number>: MATH", CR LF, "- ", text,
// CR LF. Same return convention.
std::size_t vex_compose_math(char* out, std::size_t size, int number, const char* text);
