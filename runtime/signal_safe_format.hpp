// The run-time's own printf-style formatter for report texts and the traceback. It takes no
// lock, allocates nothing and ignores the locale, so the fault handler and the console-event
// thread can use it at any moment; each value carries its own type, so a conversion can
// never read a value of another type than the one it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// One value for a conversion: an integer of its own signedness and width, or a text.
struct vex_format_arg {
    enum kind_t : unsigned char { signed_integer, unsigned_integer, text } kind;
    unsigned char bytes; // width of an integer: 1, 2, 4 or 8
    union {
        std::int64_t s;
        std::uint64_t u;
        const char* t;
    };

    constexpr vex_format_arg(const char* value) : kind(text), bytes(0), t(value) {}
    template <typename T>
    requires std::is_integral_v<T>
    constexpr vex_format_arg(T value)
        : kind(std::is_signed_v<T> ? signed_integer : unsigned_integer), bytes(sizeof(T)),
          u(static_cast<std::uint64_t>(value)) {}
};

// Formats format with the count values of args into out (the C library's convention: writes at
// most size bytes, terminating zero included, and returns the length of the whole text).
// Conversions: d i u x X s and %%, with the flags - and 0, a width and a precision (digits);
// length modifiers (hh h l ll j z t L q) are read and have no effect, since every value
// brings its own width. That is what the reports and the traceback use. A conversion whose
// value is missing or of the other kind (a text for d, an integer for s) writes nothing; an
// unknown conversion (any other letter, flag or a * width) is copied as it stands and takes
// no value.
std::size_t vex_format_args(char* out, std::size_t size, const char* format,
                            const vex_format_arg* args, std::size_t count);

template <typename... Values>
std::size_t vex_format(char* out, std::size_t size, const char* format, const Values&... values) {
    if constexpr (sizeof...(Values) == 0) {
        return vex_format_args(out, size, format, nullptr, 0);
    } else {
        const vex_format_arg args[] = {vex_format_arg(values)...};
        return vex_format_args(out, size, format, args, sizeof...(Values));
    }
}
