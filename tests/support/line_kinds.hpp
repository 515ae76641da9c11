// The kinds of line type as the tests of lines/ and fields/ draw their cross-sections (the
// program reads them from the registry of line types, engine/line_types.cpp, which those
// libraries do not see): a pair, a coplanar line, a line buried between two planes. A
// broadside pair is coupled and buried; its coupling is the layer gap, not s.
#pragma once

#include "lines/line_family.hpp"

namespace test_lines {

constexpr bool is_coupled(lines::line_type t) {
    return t == lines::line_type::coupled_microstrip || t == lines::line_type::coupled_stripline ||
           t == lines::line_type::broadside_stripline;
}
constexpr bool is_coplanar(lines::line_type t) {
    return t == lines::line_type::cpw || t == lines::line_type::gcpw;
}
constexpr bool is_stripline(lines::line_type t) {
    return t == lines::line_type::stripline || t == lines::line_type::coupled_stripline ||
           t == lines::line_type::broadside_stripline;
}

} // namespace test_lines
