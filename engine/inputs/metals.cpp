/*
 * Keeps the table of strip metals and finds a typed name in it, giving a pointer into the table or
 * an error that lists the choices.
 */
#include "engine/inputs/metals.hpp"

#include "engine/inputs/suggest.hpp"

namespace mline {

namespace {

// Names and aliases must be written in lower case, since find_metal lowers only the typed text.
// The order here is the order in messages.
constexpr metal table[] = {
    {"copper", "", 1.72e-8,
     "annealed copper, the International Annealed Copper Standard "
     "(1.7241e-8 ohm*m at 20 C)"},
    {"gold", "", 2.44e-8, "CRC Handbook of Chemistry and Physics, 20 C"},
    {"silver", "", 1.59e-8, "CRC Handbook of Chemistry and Physics, 20 C"},
    {"aluminium", "aluminum", 2.65e-8, "CRC Handbook of Chemistry and Physics, 20 C"},
};

} // namespace

std::span<const metal> metals() {
    return table;
}

std::vector<std::string> metal_names() {
    std::vector<std::string> out;
    for (const metal& m : table)
        out.emplace_back(m.name);
    return out;
}

std::string metal_names_text(const char* last_joint) {
    std::string list;
    for (std::size_t i = 0; i < std::size(table); ++i) {
        // The joint goes before the last name only: "copper, gold, silver or aluminium".
        if (i) list += i + 1 == std::size(table) ? last_joint : ", ";
        list += table[i].name;
    }
    return list;
}

std::variant<const metal*, parse_error> find_metal(std::string_view text) {
    const std::string lower = lower_case(text);
    // An empty alias is skipped, or an empty text would match copper. The alias is compared whole,
    // so it holds one spelling.
    for (const metal& m : table)
        if (m.name == lower || (!m.aliases.empty() && m.aliases == lower)) return &m;
    return parse_error{"{metal} " + std::string(text) + ": unknown metal; choose " +
                       metal_names_text(" or ") + " (or give {rho} or {sigma})" +
                       did_you_mean(text, metal_names())};
}

} // namespace mline
