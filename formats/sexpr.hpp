// A small reader of S-expressions as KiCad writes its files: lists in parentheses, atoms
// (numbers and words) and double-quoted strings with backslash escapes. The whole text is
// checked, but only the lists at the paths asked for are kept ((kicad_pcb (setup (stackup
// ...))), say), so that the memory a board of any size takes is that of those lists, and no
// more than max_nodes of them. Nesting deeper than max_depth is refused; nothing recurses.
//
// Debian's sfsexp was the library at hand, but it ships a shared library for the host alone,
// which the static cross build and the web build of the libraries cannot link.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/inputs/quantity.hpp"

namespace mline {

struct sexpr {
    bool list = false;
    bool quoted = false; // an atom that was a string in quotes
    std::string text;    // an atom's text, a string's without its quotes and escapes
    std::vector<sexpr> items;
    int line = 0; // where it begins

    // A list's head: the text of its first item when that is an atom, else "".
    const std::string& head() const;
    // The first item list whose head is name, or null.
    const sexpr* find(std::string_view name) const;
};

struct sexpr_limits {
    std::size_t max_depth = 100;
    std::size_t max_nodes = 100000; // in the lists kept
};

// The lists whose heads from the top make one of the paths, in the order of the text (each
// with everything inside it), or why the text is not one S-expression list. The error names
// the file and the line.
std::variant<std::vector<sexpr>, parse_error>
read_sexpr(std::string_view text, std::string_view file_name,
           const std::vector<std::vector<std::string>>& paths, const sexpr_limits& limits = {});

} // namespace mline
