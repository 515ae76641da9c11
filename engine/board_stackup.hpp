// A whole board's stackup as its file describes it: the layers from the top down (solder
// mask, copper, dielectric), the copper finish and the net classes' track and pair sizes.
// The readers of formats/ fill it from a board TOML file, a KiCad board and its project;
// engine/board_lines makes each copper layer's line of it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/inputs/quantity.hpp"

namespace mline {

// A length as the file wrote it: its value in metres, and the exact decimal when it is one
// ("0.2" mm in a KiCad file is 2e-4 m exactly), so that sums of layers stay exact decimals
// and read back as the same double from their text.
struct board_length {
    double m = 0;
    std::optional<exact_decimal> exact;
};

// The exact sum when every term is an exact decimal; else the sum of the doubles.
board_length sum_lengths(const std::vector<board_length>& terms);

// The text that reads back as the same value: "0.3mm" for an exact decimal, else the
// shortest decimal of the metres with "m".
std::string length_text(const board_length& l);

enum class board_layer_kind { mask, copper, dielectric };

struct board_layer {
    std::string name; // "F.Cu", "dielectric 1"
    board_layer_kind kind = board_layer_kind::dielectric;
    std::string type; // as the file names it: "core", "prepreg", "Top Solder Mask"
    board_length thickness;
    std::string material; // "" when not named
    double er = 1;        // a dielectric's or a mask's
    double tand = 0;
    int line = 0; // where the file describes it, for messages
};

// A net class's sizes; 0 where the class gives none.
struct net_class {
    std::string name;
    board_length track_w, pair_w, pair_s;
};

struct board_stackup {
    std::string file;                // as named, for messages and titles
    std::vector<board_layer> layers; // from the top down
    std::string finish;              // the copper finish, "" when not named
    std::vector<net_class> classes;
    std::vector<std::string> notes; // warnings of the reading (a default taken, say)
};

inline bool is_copper(const board_layer& l) {
    return l.kind == board_layer_kind::copper;
}

// What is wrong with a layer's values, or nothing: a thickness up to 1 m (a dielectric's at
// least 1 nm, a copper's or a mask's 0 or at least 1 nm), er from 1 to 10000, tand from 0 to
// below 1, every value finite.
std::optional<std::string> layer_value_fault(const board_layer& l);

} // namespace mline
