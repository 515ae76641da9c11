// The list-directed scanner: finds and classifies the one value of a read statement in the
// console input unit's lines. It reads further lines when the value has not begun yet, when
// a quoted string goes on past the line end, and when a pair goes on to the next line.
// Syntax failures (59), failed repeat counts (64) and line failures are fatal reports.
#pragma once

#include <cstddef>

#include "console/units.hpp"

// The string buffer holds the contents of a quoted string: at most 2 049 characters.
constexpr std::size_t vex_string_buffer_size = 2050;
constexpr std::size_t vex_string_limit = vex_string_buffer_size - 1;

// The state of one read statement's scan; created when the statement starts.
struct vex_list_state {
    // The value's characters: in the current line for a number or a logical value, in the
    // string buffer for a quoted string. Valid until the next line is read.
    const char* token = nullptr;
    std::size_t token_length = 0;
    char* string_buffer = nullptr; // vex_string_buffer_size bytes, owned by the statement

    bool null = false;         // no value: the variable is left unchanged
    bool slash = false;        // the list ended: the variable is left unchanged
    bool integer_form = false; // a number with neither a decimal point nor an exponent letter
    bool logical = false;      // the token is T or F (logical_true tells which)
    bool logical_true = false;
    bool string = false;    // the token is a quoted string
    bool pair_mode = false; // an opening parenthesis came first

    // The comma rule's memory: the scan is at the first non-blank character of a line; a
    // line left behind held something; one left behind ended with a comma.
    bool first_token_of_line = false;
    bool previous_line_had_content = false;
    bool comma_seen = false;
};

// Skips spaces and tabs, reading further lines while the current one is exhausted, and
// stops at the next non-blank character.
void vex_skip_blanks(vex_input_unit& unit, vex_list_state& state);

// Finds the statement's value and sets state to describe it.
void vex_list_scan(vex_input_unit& unit, vex_list_state& state);

// After a real item's number in pair mode: checks the rest of the pair, [, second number )],
// which is examined only, never converted.
void vex_list_finish_pair(vex_input_unit& unit, vex_list_state& state);
