// TOML text made safe for toml++ before it is read. toml++ (3.x, as Debian ships it) reaches
// an unreachable point, undefined behaviour, on some characters beyond ASCII (U+00A1 to
// U+0499 among others, in its whitespace test), even inside a string once the text before
// it is malformed. So the text toml++ sees is ASCII alone: a character beyond ASCII in a
// basic string becomes its \u escape, a literal string that holds one becomes the basic
// string of the same value, one in a comment becomes '?', and one anywhere else, which TOML
// does not allow, is refused at its line. Line numbers are kept; the values are the same.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace mline {

struct toml_text_fault {
    int line;
    std::string what;
};

// The ASCII text of the same TOML document, or the first fault.
std::variant<std::string, toml_text_fault> ascii_toml_text(std::string_view text);

} // namespace mline
