// The list-directed scanner. Its character classes are those of console/char_class.hpp.
#include "console/list_scan.hpp"

#include <cstdint>
#include <cstring>

#include "console/char_class.hpp"
#include "console/line_reader.hpp"
#include "console/numconv.hpp"
#include "runtime/condition.hpp"

namespace {

bool is_logical_letter(char c) {
    return c == 'T' || c == 't' || c == 'F' || c == 'f';
}
// What ends a number or a logical value (an asterisk ends a number too, as its last
// character).
bool ends_value(char c) {
    return vex_is_blank(c) || c == ',' || c == '/' || c == ')';
}

[[noreturn]] void syntax_error(vex_input_unit& unit) {
    vex_input_failure(unit, VEX_MSG_SYNTAX_ERROR);
}

// Index of the first non-blank character of [from, to), or to. Long runs of blanks are
// passed eight bytes at a time: a reply may be a line of many megabytes.
std::size_t first_non_blank(const char* line, std::size_t from, std::size_t to) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu;
    constexpr std::uint64_t high = 0x8080808080808080u;
    // 0x80 in each byte of y that is zero, 0 elsewhere (exact: no borrow between bytes).
    auto zero_bytes = [](std::uint64_t y) { return ~(((y & low7) + low7) | y | low7); };
    while (to - from >= 8) {
        std::uint64_t word;
        std::memcpy(&word, line + from, 8);
        const std::uint64_t blank =
            zero_bytes(word ^ (ones * ' ')) | zero_bytes(word ^ (ones * '\t'));
        if (blank != high) break;
        from += 8;
    }
    while (from < to && vex_is_blank(line[from]))
        ++from;
    return from;
}

// Index just past the last non-blank character of [from, to), or from when all are blank.
std::size_t after_last_non_blank(const vex_input_unit& unit, std::size_t from, std::size_t to) {
    while (to > from && vex_is_blank(unit.buffer[to - 1]))
        --to;
    return to;
}

// The comma rule: true when the comma at the scan position only separates, false when it
// stands for a null value. A comma that is the first value character of its line separates
// when a line with content but without a final comma came before it: the line that held
// only the opening parenthesis of a pair. Any later comma of the same line follows such a
// first comma with nothing but blanks and repeat prefixes (each ending in its asterisk)
// between the two, so the comma, the asterisk or the last non-blank character before it
// always makes it a null value in a one-item read.
bool comma_separates(vex_list_state& state) {
    if (!state.first_token_of_line) return false;
    state.first_token_of_line = false;
    return state.previous_line_had_content && !state.comma_seen;
}

void scan_logical(vex_input_unit& unit, vex_list_state& state, std::size_t letter) {
    const char c = unit.buffer[letter];
    std::size_t end = letter;
    while (end < unit.line_end && !ends_value(unit.buffer[end]))
        ++end;
    state.logical = true;
    state.logical_true = c == 'T' || c == 't';
    state.token = unit.buffer + letter;
    state.token_length = end - letter;
    unit.scan = end;
}

// Collects a quoted string into the string buffer; a line end inside it reads the next line
// and adds no character.
void scan_string(vex_input_unit& unit, vex_list_state& state) {
    const char quote = unit.buffer[unit.scan++];
    state.string = true;
    std::size_t length = 0;
    for (;;) {
        if (unit.scan == unit.line_end) {
            vex_get(unit);
            continue;
        }
        const char c = unit.buffer[unit.scan++];
        if (c == quote) {
            if (unit.scan < unit.line_end && unit.buffer[unit.scan] == quote)
                ++unit.scan; // a doubled quote stands for one
            else
                break;
        }
        if (length == vex_string_limit) syntax_error(unit);
        state.string_buffer[length++] = c;
    }
    state.token = state.string_buffer;
    state.token_length = length;
}

// A numeric token from the scan position. Returns false when it was a repeat prefix with a
// value right after its asterisk, which the caller then interprets afresh.
bool scan_numeric(vex_input_unit& unit, vex_list_state& state) {
    const char* line = unit.buffer;
    const std::size_t start = unit.scan;
    bool point = false, exponent = false;
    std::size_t i = start;
    for (; i < unit.line_end; ++i) {
        const char c = line[i];
        if (ends_value(c)) break;
        if (c == '*') {
            if (i == start) syntax_error(unit);
            // The count must be a valid integer; a one-item read has no further use for it.
            if (!vex_text_to_int32(line + start, i - start).ok)
                vex_input_failure(unit, VEX_MSG_CONVERSION_ERROR);
            unit.scan = i + 1;
            if (unit.scan == unit.line_end || vex_is_blank(line[unit.scan])) {
                state.null = true; // r* alone
                return true;
            }
            return false;
        }
        if (vex_is_digit(c) || c == '+' || c == '-') continue;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (vex_is_exponent_letter(c) && !exponent && i != start) {
            exponent = true;
            continue;
        }
        syntax_error(unit);
    }
    state.integer_form = !point && !exponent;
    state.token = line + start;
    state.token_length = i - start;
    unit.scan = i;
    return true;
}

// Interprets the value that begins at the (non-blank) character at the scan position.
void scan_value(vex_input_unit& unit, vex_list_state& state) {
    for (;;) {
        const char c = unit.buffer[unit.scan];
        switch (c) {
        case ',':
            ++unit.scan;
            if (!comma_separates(state)) {
                state.null = true;
                return;
            }
            vex_skip_blanks(unit, state);
            continue;
        case '/':
            ++unit.scan;
            state.slash = true;
            return;
        case '(':
            if (state.pair_mode) syntax_error(unit);
            state.pair_mode = true;
            ++unit.scan;
            vex_skip_blanks(unit, state);
            continue;
        case ')':
            syntax_error(unit);
        case '\'':
        case '"':
            scan_string(unit, state);
            return;
        default:
            break;
        }
        if (is_logical_letter(c)) {
            scan_logical(unit, state, unit.scan);
            return;
        }
        if (c == '.' && unit.scan + 1 < unit.line_end &&
            is_logical_letter(unit.buffer[unit.scan + 1])) {
            scan_logical(unit, state, unit.scan + 1);
            return;
        }
        if (scan_numeric(unit, state)) return;
    }
}

} // namespace

void vex_skip_blanks(vex_input_unit& unit, vex_list_state& state) {
    for (;;) {
        unit.scan = first_non_blank(unit.buffer, unit.scan, unit.line_end);
        if (unit.scan < unit.line_end) {
            unit.content_seen = true;
            return;
        }
        if (unit.content_seen) {
            state.previous_line_had_content = true;
            const std::size_t end = after_last_non_blank(unit, unit.line_start, unit.line_end);
            if (end > unit.line_start && unit.buffer[end - 1] == ',') state.comma_seen = true;
        }
        vex_get(unit);
        state.first_token_of_line = true;
    }
}

void vex_list_scan(vex_input_unit& unit, vex_list_state& state) {
    vex_skip_blanks(unit, state);
    scan_value(unit, state);
}

void vex_list_finish_pair(vex_input_unit& unit, vex_list_state& state) {
    vex_skip_blanks(unit, state);
    const char* line = unit.buffer;
    const std::size_t end = unit.line_end;
    std::size_t i = unit.scan;
    auto at = [&](std::size_t k, auto test) { return k < end && test(line[k]); };
    auto skip_digits = [&] {
        while (at(i, vex_is_digit))
            ++i;
    };

    if (!at(i, [](char c) { return c == ','; })) syntax_error(unit);
    ++i;
    if (at(i, [](char c) { return c == '+' || c == '-'; })) ++i;
    if (!at(i, vex_is_digit)) syntax_error(unit);
    skip_digits();
    if (at(i, [](char c) { return c == '.'; })) {
        ++i;
        skip_digits();
    }
    if (at(i, vex_is_exponent_letter)) {
        ++i;
        skip_digits();
    }
    if (!at(i, [](char c) { return c == ')'; })) syntax_error(unit);
    unit.scan = i + 1;
}
