/*
 * Fills "{name}" placeholders in one left-to-right pass; spelled text goes straight to the output
 * and is not scanned again, so braces in it stay.
 */
#include "lines/line_family.hpp"

namespace lines {

namespace {

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

std::string spell_inputs(std::string_view text,
                         const std::function<std::string(std::string_view name)>& spell) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            std::size_t j = i + 1;
            while (j < text.size() && is_name_char(text[j]))
                ++j;
            // An empty "{}", an unclosed "{w" or a capital as in "{W}" fails here; just the brace
            // is then copied, so "{a{w}" still has its "{w}" replaced.
            if (j < text.size() && text[j] == '}' && j > i + 1) {
                const std::string spelled = spell(text.substr(i + 1, j - i - 1));
                if (!spelled.empty()) {
                    out += spelled;
                    i = j + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

} // namespace lines
