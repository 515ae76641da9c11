// Output layouts: record breaks, literal texts and fixed-point fields F w.d, written where
// they are used in the notation of the dialog, e.g. {nl, "Zc is:", F(10, 3), "   Ohms", nl}.
#pragma once

#include <initializer_list>

enum class vex_item_kind : unsigned char { record_break, literal, fixed };

struct vex_record_break {};

struct vex_item {
    vex_item_kind kind;
    const char* text; // literal text
    int w;            // fixed-point field width
    int d;            // fixed-point field decimals

    constexpr vex_item(vex_record_break)
        : kind(vex_item_kind::record_break), text(""), w(0), d(0) {}
    constexpr vex_item(const char* literal)
        : kind(vex_item_kind::literal), text(literal), w(0), d(0) {}
    constexpr vex_item(vex_item_kind k, int width, int decimals)
        : kind(k), text(""), w(width), d(decimals) {}
};

using vex_layout = std::initializer_list<vex_item>;

namespace vex_notation {
inline constexpr vex_record_break nl{};
constexpr vex_item F(int w, int d) {
    return vex_item(vex_item_kind::fixed, w, d);
}
} // namespace vex_notation
