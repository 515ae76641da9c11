// Condition codes: severity in bits 31-30, message number in bits 15-0.
#pragma once

#include <cstdint>

using vex_code = std::uint32_t;

// The values must fit in two bits, since vex_condition shifts them into bits 31-30.
enum vex_severity : std::uint32_t {
    VEX_SUCCESS = 0,
    VEX_INFO = 1,
    VEX_ERROR = 2,
    VEX_SEVERE = 3,
};

constexpr vex_code vex_condition(vex_severity severity, unsigned number) {
    // The mask keeps a large number out of the severity bits: 65544 is stored as 8. For VEX_ERROR
    // and 200 the result is 0x80000000 | 0xC8 = 0x800000C8.
    return (static_cast<vex_code>(severity) << 30) | (number & 0xFFFFu);
}
constexpr vex_code vex_severe(unsigned number) {
    return vex_condition(VEX_SEVERE, number);
}
constexpr vex_severity vex_severity_of(vex_code code) {
    // The code is unsigned, so the shift brings in zeros: 0xC0000008 >> 30 is 3, VEX_SEVERE.
    return static_cast<vex_severity>(code >> 30);
}
// The number shown in a report: bits 15-0 read as a signed 16-bit value.
constexpr int vex_number_of(vex_code code) {
    // Numbers from 32768 up come out negative: 0xFFFF gives -1. The severity bits are dropped
    // first.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(code & 0xFFFFu));
}

// Message numbers this program raises.
enum vex_message : unsigned {
    // The catalogue repeats these numbers as literals, so a change here needs the same change
    // there.
    VEX_MSG_INTERNAL_CHECK = 8,
    VEX_MSG_PERMISSION_DENIED = 9,
    VEX_MSG_RECORD_TOO_LONG = 22,
    VEX_MSG_END_OF_FILE = 24,
    VEX_MSG_CLOSE_ERROR = 28,
    VEX_MSG_FILE_NOT_FOUND = 29,
    VEX_MSG_OPEN_FAILURE = 30,
    VEX_MSG_WRITE_ERROR = 38,
    VEX_MSG_READ_ERROR = 39,
    VEX_MSG_RECURSIVE_IO = 40,
    VEX_MSG_NO_MEMORY = 41,
    VEX_MSG_NO_SUCH_DEVICE = 42,
    VEX_MSG_FILE_NAME_ERROR = 43,
    VEX_MSG_WRITE_READONLY = 47,
    VEX_MSG_SYNTAX_ERROR = 59,
    VEX_MSG_CONVERSION_ERROR = 64,
    VEX_MSG_RECORD_OVERFLOW = 66,
    VEX_MSG_ACCESS_VIOLATION = 157,
    VEX_MSG_MISALIGNMENT = 158,
    VEX_MSG_BREAKPOINT = 159,
    VEX_MSG_SINGLE_STEP = 160,
    VEX_MSG_BOUNDS_EXCEEDED = 161,
    VEX_MSG_INT_DIVIDE = 164,
    VEX_MSG_INT_OVERFLOW = 165,
    VEX_MSG_PRIVILEGED = 166,
    VEX_MSG_IN_PAGE = 167,
    VEX_MSG_ILLEGAL_INSTRUCTION = 168,
    VEX_MSG_NONCONTINUABLE = 169,
    VEX_MSG_STACK_OVERFLOW = 170,
    VEX_MSG_INVALID_DISPOSITION = 171,
    VEX_MSG_OTHER_EXCEPTION = 172,
    // Catalogued with severity error, unlike the others: a code built with vex_severe from it has
    // no template.
    VEX_MSG_ABORTING = 200,
    VEX_MSG_FDIV_FLAW = 201,
};
