// The character classes of replies and redirection names. ASCII only: bytes above 0x7F and
// control characters are neither blanks nor digits, so a number that holds one is a syntax
// error.
#pragma once

// A space or a tab: what separates values in a reply and what is trimmed off a name.
constexpr bool vex_is_blank(char c) {
    return c == ' ' || c == '\t';
}

constexpr bool vex_is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The letters that may begin the exponent part of a real number.
constexpr bool vex_is_exponent_letter(char c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q';
}
