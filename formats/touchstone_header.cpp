/*
 * Lays out the facts as comment lines, each starting with "!". The inputs form an aligned table,
 * one line each and never wrapped; the models, the network and the ports are running text that
 * append_wrapped breaks into lines.
 */
#include "formats/touchstone_header.hpp"

#include <algorithm>

namespace mline {

namespace {

constexpr std::size_t comment_width = 90;

// "! " + head + text, wrapped at blanks into comment lines of at most comment_width
// characters, the later ones indented.
void append_wrapped(std::string& out, const std::string& head, const std::string& text) {
    // Empty text still gives one line with the head alone.
    std::string line = "! " + head;
    bool first_word = true;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(i, end - i);
        // A line of 85 characters takes a word of 4 (85 + 1 + 4 = 90), while one of 5 starts a new
        // line. Words are not split, and the first one stays beside its head.
        if (!first_word && line.size() + 1 + word.size() > comment_width) {
            out += line + "\n";
            line = "!  ";
        }
        if (!word.empty()) line += (first_word && head.empty() ? "" : " ") + word;
        first_word = false;
        i = end + 1;
    }
    out += line + "\n";
}

} // namespace

void append_touchstone_header(std::string& out, const touchstone_facts& facts) {
    out += "! " + facts.tool + ": S-parameters of a " + facts.line_type + " line section\n";
    out += "! line type: " + facts.line_type + "\n";
    std::size_t name_w = 0, value_w = 0;
    for (const touchstone_input& i : facts.inputs) {
        name_w = std::max(name_w, i.name.size());
        value_w = std::max(value_w, i.value.size());
    }
    // The widths are maxima over this same list, so neither subtraction can go below zero.
    for (const touchstone_input& i : facts.inputs) {
        std::string line =
            "! " + i.name + std::string(name_w - i.name.size(), ' ') + " = " + i.value;
        if (!i.meaning.empty())
            line += std::string(value_w - i.value.size(), ' ') + "  " + i.meaning;
        out += line + "\n";
    }
    for (const std::string& m : facts.models)
        append_wrapped(out, "model:", m);
    append_wrapped(out, "network:", facts.network);
    for (const std::string& p : facts.ports)
        append_wrapped(out, "", p);
}

} // namespace mline
