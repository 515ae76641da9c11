/*
 * Appends the "!" comment lines that describe a line section, with inputs in aligned columns and
 * the network sentence wrapped, after whatever the string already holds.
 */
#include "tools/mline/touchstone_header.hpp"

#include <algorithm>

namespace mline {

void append_touchstone_header(std::string& out, const touchstone_facts& facts) {
    out += "! " + facts.tool + ": S-parameters of a " + facts.line_type + " line section\n";
    out += "! line type: " + facts.line_type + "\n";
    // The widths are measured first, so that with names er and h the h gets one space of padding.
    std::size_t name_w = 0, value_w = 0;
    for (const touchstone_input& i : facts.inputs) {
        name_w = std::max(name_w, i.name.size());
        value_w = std::max(value_w, i.value.size());
    }
    for (const touchstone_input& i : facts.inputs) {
        std::string line =
            "! " + i.name + std::string(name_w - i.name.size(), ' ') + " = " + i.value;
        // Values are padded only before a meaning, so other lines gain no trailing blanks.
        if (!i.meaning.empty())
            line += std::string(value_w - i.value.size(), ' ') + "  " + i.meaning;
        out += line + "\n";
    }
    for (const std::string& m : facts.models)
        out += "! model: " + m + "\n";
    // The network's sentence, wrapped to keep the comment lines short.
    std::string line = "! network:";
    std::size_t i = 0;
    const std::string& n = facts.network;
    while (i < n.size()) {
        std::size_t end = n.find(' ', i);
        if (end == std::string::npos) end = n.size();
        const std::string word = n.substr(i, end - i);
        // The 1 is the joining space: an 84-character line takes a 5-letter word, reaching exactly
        // 90, but not a 6-letter one.
        if (line.size() + 1 + word.size() > 90) {
            out += line + "\n";
            line = "!  ";
        }
        line += " " + word;
        i = end + 1;
    }
    out += line + "\n";
    for (const std::string& p : facts.ports)
        out += "! " + p + "\n";
}

} // namespace mline
