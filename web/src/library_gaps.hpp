// What the web build's standard library (the libc++ 13 of Debian's emscripten) lacks of
// C++20 and the line tool uses, given to every source of the web build (-include), so that
// the code compiles unchanged: std::to_chars and std::from_chars of double
// (float_charconv.hpp) and std::bit_cast.
#pragma once

#include <bit>

#include "web/src/float_charconv.hpp"

#if defined(__EMSCRIPTEN__) && !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif
