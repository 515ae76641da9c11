/*
 * Lists output keys with unit and meaning in three columns. The keys that apply are gathered
 * first, because the widest key and unit fix where the meaning starts and how much room is left
 * for wrapping it. Each meaning is put together with its notes before it is wrapped, so the notes
 * wrap with it.
 */
#include "tools/mline/output/keys_listing.hpp"

#include <algorithm>

#include "engine/quantities.hpp"

namespace mline {

namespace {

constexpr std::size_t listing_width = 100;

// The line types a key belongs to, when not all of them.
std::string types_text(type_scope scope) {
    // The scopes are compared as whole sets, and only a set that matches none of the three named
    // groups is spelled out type by type.
    const type_set applies = types_of(scope);
    if (applies == types_of(all_lines)) return "";
    if (applies == types_of(single_lines)) return "single lines";
    if (applies == types_of(coupled_lines)) return "coupled lines";
    std::string names;
    for (const line_type_entry& e : line_types())
        if (applies & type_bit(e.type)) names += (names.empty() ? "" : ", ") + std::string(e.name);
    return names;
}

// The meaning, then what computes it and, listing every type, where it applies.
std::string meaning_text(const quantity& q, bool every_type) {
    // A derived quantity gets no source note. Source and types share one pair of brackets, joined
    // by "; ", and with neither there are no brackets.
    std::string note;
    if (q.source != quantity_source::derived) note = source_text(q.source);
    const std::string types = every_type ? types_text(q.applies) : "";
    if (!types.empty()) note += (note.empty() ? "" : "; ") + types;
    return std::string(q.meaning) + (note.empty() ? "" : " (" + note + ")");
}

void pad_to(std::string& line, std::size_t column) {
    if (line.size() < column) line.append(column - line.size(), ' ');
}

} // namespace

std::string keys_listing(const line_type_entry* only) {
    std::vector<const quantity*> keys;
    for (const quantity& q : all_quantities())
        if (!only || q.applies_to(only->type)) keys.push_back(&q);
    // The starting widths are those of the headings KEY and UNIT.
    std::size_t key_w = 3, unit_w = 4;
    for (const quantity* q : keys) {
        key_w = std::max(key_w, q->key.size());
        unit_w = std::max(unit_w, q->unit.size());
    }
    const std::size_t unit_at = key_w + 2, meaning_at = unit_at + unit_w + 2;
    // With a key width of 20 and a unit width of 6, the meaning starts at column 30 and has 70
    // columns. The sizes are unsigned, so the first two columns must stay below the listing width.
    const std::size_t room = listing_width - meaning_at;
    std::string out = "KEY";
    pad_to(out, unit_at);
    out += "UNIT";
    pad_to(out, meaning_at);
    out += "MEANING\n";
    for (const quantity* q : keys) {
        std::string line(q->key);
        pad_to(line, unit_at);
        line += q->unit.empty() ? "1" : std::string(q->unit);
        pad_to(line, meaning_at);
        // The meaning, wrapped under itself.
        const std::string meaning = meaning_text(*q, only == nullptr);
        std::size_t i = 0;
        while (i < meaning.size()) {
            std::size_t end = meaning.size();
            if (end - i > room) {
                // A space exactly at i + room will do, as the piece before it fills the room.
                // Without a space after i the word is cut at the room, so the loop still moves on.
                end = meaning.rfind(' ', i + room);
                if (end == std::string::npos || end <= i) end = i + room;
            }
            line += meaning.substr(i, end - i);
            out += line + '\n';
            // Later pieces start under the meaning, with the key and unit columns blank.
            line.assign(meaning_at, ' ');
            i = end;
            while (i < meaning.size() && meaning[i] == ' ')
                ++i;
        }
    }
    out += "\nA unit of 1 is a pure number. The table and the plots show the same quantities in "
           "the unit of\ntheir heading (mm, GHz, ns/m, ...); mline keys --line TYPE lists one "
           "type's keys.\n";
    return out;
}

} // namespace mline
