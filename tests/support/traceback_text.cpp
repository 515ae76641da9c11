/*
 * Matches lines of text against fixed layouts and small patterns, and splits text into lines;
 * is_plain_row leaves its address column to matches_pattern.
 */
#include "support/traceback_text.hpp"

namespace {

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool is_plain_row(const std::string& line) {
    const std::string tail = "  Unknown" + std::string(10, ' ') + "     Unknown  Unknown";
    // The length test comes first because the later offsets rely on it: 17 columns of image, 2
    // blanks, 8 digits and the 40 characters of tail make at least 67.
    return line.size() >= 19 + 8 + tail.size() && line[0] != ' ' &&
           line.compare(17, 2, "  ") == 0 &&
           line.compare(line.size() - tail.size(), tail.size(), tail) == 0 &&
           matches_pattern(line.substr(19, line.size() - 19 - tail.size()), "@");
}

bool matches_pattern(const std::string& line, const std::string& pattern) {
    std::size_t i = 0;
    for (std::size_t p = 0; p < pattern.size(); ++p) {
        char want = pattern[p];
        if (want == '*') return true;
        // A run takes every character it accepts and never gives one back, so "@A" matches
        // nothing.
        if (want == '@' || want == '%') {
            bool (*accept)(char) = want == '@' ? is_hex : is_digit;
            std::size_t start = i;
            while (i < line.size() && accept(line[i]))
                ++i;
            if (i == start) return false;
            continue;
        }
        if (i >= line.size() || line[i] != want) return false;
        ++i;
    }
    return i == line.size();
}

std::vector<std::string> split_lines(const std::string& text, const std::string& terminator) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find(terminator, from);
        // An unterminated last line is kept, and a final terminator adds no empty line. The
        // terminator must not be empty, since the scan advances by its length.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(from, end - from));
        from = end + terminator.size();
    }
    return lines;
}
