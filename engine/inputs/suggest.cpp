#include "engine/inputs/suggest.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mline {

namespace {

// The units tried in turn for a bare number of an option, each with the range of values in
// which it is the likely reading.
struct unit_guess {
    const char* unit;
    double low, high;
};

// Board dimensions: millimetres for small numbers, mils for the larger ones that a
// designer in mils types (--h 62, --w 20).
constexpr unit_guess board_length[] = {{"mm", 0, 10}, {"mil", 10, 1e4}};
constexpr unit_guess thickness[] = {{"mm", 0, 0.3}, {"oz", 0.3, 3}, {"mil", 3, 5}, {"um", 5, 1e4}};
constexpr unit_guess surface[] = {{"um", 0, 1e4}};
constexpr unit_guess line_length[] = {{"mm", 0, 1e4}};
constexpr unit_guess frequency[] = {{"GHz", 0, 300}, {"MHz", 300, 1e6}, {"Hz", 1e6, 1e300}};
// A board line's delay: some ns/m, or some hundred ps/in.
constexpr unit_guess delay[] = {{"ns/m", 0, 50}, {"ps/in", 50, 1e4}};

struct guess_table {
    std::string_view option;
    std::span<const unit_guess> guesses;
};

const guess_table tables[] = {
    {"{t}", thickness},        {"{rough}", surface},       {"{huray-radius}", surface},
    {"{len}", line_length},    {"{f}", frequency},         {"{f-ref}", frequency},
    {"{ds-f-low}", frequency}, {"{ds-f-high}", frequency},
};

} // namespace

std::string likely_unit(std::string_view option, quantity_kind kind, double value) {
    std::span<const unit_guess> guesses = board_length;
    if (kind == quantity_kind::frequency) guesses = frequency;
    if (kind == quantity_kind::delay) guesses = delay;
    for (const guess_table& t : tables)
        if (t.option == option) guesses = t.guesses;
    if (kind == quantity_kind::length && guesses.data() == thickness) guesses = board_length;
    const double v = std::fabs(value);
    for (const unit_guess& g : guesses)
        if (v >= g.low && v < g.high) return g.unit;
    return guesses.front().unit;
}

} // namespace mline
