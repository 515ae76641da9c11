/*
 * Prepares text for the plots without a font library: escaping for XML, a width estimated from
 * classes of characters, and line breaking that relies on that estimate.
 */
#include "plot/plot_text.hpp"

#include <cstring>

namespace mline {

std::string xml_escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

double text_width_px(std::string_view text, double font_px) {
    double em = 0;
    for (unsigned char c : text) {
        // Skipped so that a letter of several bytes counts once: the two bytes of "é" add 0.70 em,
        // from the lead byte.
        if ((c & 0xC0) == 0x80) continue; // a continuation byte of a UTF-8 letter
        // The order of the tests matters: 'I', 'M' and 'W' must be caught before the general class
        // of capitals.
        if (c >= 0x80)
            em += 0.70;
        else if (std::strchr(" .,:;'|!ijl", c))
            em += 0.32;
        else if (std::strchr("()[]-ftrI/", c))
            em += 0.42;
        else if (c == 'm' || c == 'w')
            em += 0.98;
        else if (c == 'M' || c == 'W')
            em += 1.00;
        else if (c >= 'A' && c <= 'Z')
            em += 0.76;
        else if (c == '=' || c == '+' || c == '<' || c == '>')
            em += 0.84;
        else
            em += 0.64;
    }
    return em * font_px;
}

std::vector<std::string> wrap_text(std::string_view text, double font_px, double width_px) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        std::size_t end = text.find(' ', i);
        if (end == std::string_view::npos) end = text.size();
        // Nothing but blanks was left, so no empty word is added.
        if (end == i) break;
        const std::string_view word = text.substr(i, end - i);
        const std::string joined =
            line.empty() ? std::string(word) : line + " " + std::string(word);
        // The first word of a line is accepted whatever its width; otherwise a word that is too
        // wide would leave an empty line before it.
        if (!line.empty() && text_width_px(joined, font_px) > width_px) {
            lines.push_back(line);
            line = word;
        } else {
            line = joined;
        }
        i = end;
    }
    // Empty or blank text still gives one empty line, so the result has at least one element.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

} // namespace mline
