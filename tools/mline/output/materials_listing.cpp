/*
 * Lays out the substrate presets and the metals as text in fixed columns. Each line is built from
 * left to right by adding a text and padding to the next column's offset. The substrate columns
 * shift with the longest name, while those of the metals are constant.
 */
#include "tools/mline/output/materials_listing.hpp"

#include <algorithm>

#include "engine/inputs/metals.hpp"
#include "engine/inputs/number_text.hpp"

namespace mline {

namespace {

void pad(std::string& s, std::size_t width) {
    // A text that already reaches the width is neither cut nor spaced.
    if (s.size() < width) s.append(width - s.size(), ' ');
}

} // namespace

std::string materials_listing(const std::vector<substrate>& all, const std::string& user_file) {
    std::size_t name_w = 4;
    for (const substrate& s : all)
        name_w = std::max(name_w, s.name.size());
    std::string out = "Substrates (--substrate NAME): er and tand at the frequency f\n";
    std::string head = "  name";
    pad(head, name_w + 4);
    // The spaces in this heading match the offsets below: er takes 8 columns, tand 10 and f 8,
    // which gives name_w + 12, + 22 and + 30.
    out += head + "er      tand      f       description\n";
    for (const substrate& s : all) {
        std::string line = "  " + s.name;
        pad(line, name_w + 4);
        line += shortest(s.er);
        pad(line, name_w + 12);
        line += shortest(s.tand);
        pad(line, name_w + 22);
        line += s.f_text;
        pad(line, name_w + 30);
        out += line + s.description + "\n";
        std::string where = s.source.empty() ? "" : s.source;
        // The file is named only for a substrate that is not built in, after the source if there
        // is one.
        if (s.file.find("(built in)") == std::string::npos)
            where += (where.empty() ? "" : "; ") + std::string("from ") + s.file;
        if (!where.empty()) out += std::string(name_w + 4, ' ') + "source: " + where + "\n";
    }
    out += "\nMetals (--metal NAME): resistivity at 20 C\n";
    for (const metal& m : metals()) {
        std::string line = "  " + std::string(m.name);
        pad(line, 14);
        line += shortest(m.rho_ohm_m) + " ohm*m";
        pad(line, 32);
        out += line + std::string(m.source) + "\n";
    }
    out += "\nYour own substrates: " +
           (user_file.empty() ? std::string("(no home folder)") : user_file) + "\n";
    return out;
}

std::string substrate_names(const std::vector<substrate>& all) {
    std::string out;
    for (const substrate& s : all)
        out += s.name + "\n";
    return out;
}

} // namespace mline
