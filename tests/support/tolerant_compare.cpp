/*
 * Compares two texts line by line and returns a message for the first difference beyond the
 * tolerance. tolerant_difference tracks which section a line is in; outside standard output lines
 * must be identical. The first line of standard output settles the layout and the column names,
 * and from then on cells_of cuts both lines the same way and agree judges the cells in pairs. A
 * cell's key travels with its text because it decides which tolerance applies.
 */
#include "support/tolerant_compare.hpp"

#include "support/golden_files.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Empty parts are kept, so columns hold their positions: "a,,b" gives three parts and an empty
// line gives one. At the last part at - start is huge, and substr cuts it to the rest of the line.
std::vector<std::string> split_at(const std::string& line, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(sep, start);
        parts.push_back(line.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Words between runs of at least min_blanks blanks.
std::vector<std::string> split_blanks(const std::string& line, std::size_t min_blanks) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i == line.size()) break;
        std::size_t end = i;
        for (;;) {
            while (end < line.size() && line[end] != ' ')
                ++end;
            std::size_t blanks = 0;
            while (end + blanks < line.size() && line[end + blanks] == ' ')
                ++blanks;
            // A shorter run of blanks belongs to the word, a trailing one never does. With
            // min_blanks 2, " Z0 [ohm]  er " gives "Z0 [ohm]" and "er".
            if (end + blanks == line.size() || blanks >= min_blanks) break;
            end += blanks;
        }
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

// The whole cell must be a number: "50ohm" or "+5" fails, and so do nan and inf, which therefore
// have to match as text.
bool as_number(const std::string& cell, double& value) {
    if (cell.empty()) return false;
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return ec == std::errc() && end == cell.data() + cell.size() && std::isfinite(value);
}

struct cell {
    std::string key; // the column or key it belongs to, where the layout names one
    std::string text;
};

enum class layout { words, csv, table };

std::vector<cell> cells_of(const std::string& line, layout kind,
                           const std::vector<std::string>& names) {
    std::vector<cell> cells;
    if (!line.empty() && line.front() == '{' && line.back() == '}') {
        for (const std::string& pair : split_at(line.substr(1, line.size() - 2), ',')) {
            // The key keeps its quotes and colon: "w":2 splits into the key "w": and the text 2. A
            // piece without that mark, such as the second element of an array, gets an empty key.
            const std::size_t colon = pair.find("\":");
            if (colon == std::string::npos)
                cells.push_back({"", pair});
            else
                cells.push_back({pair.substr(0, colon + 2), pair.substr(colon + 2)});
        }
        return cells;
    }
    const std::vector<std::string> parts =
        kind == layout::csv ? split_at(line, ',') : split_blanks(line, 1);
    // A line of the vertical view names its quantity first: a residual's line ("Z0 error")
    // holds a difference of nearly equal numbers, compared as such.
    const std::string label =
        kind == layout::words && line.find(" error ") != std::string::npos ? "error" : "";
    for (std::size_t i = 0; i < parts.size(); ++i)
        cells.push_back({i < names.size() && kind != layout::words ? names[i] : label, parts[i]});
    return cells;
}

// Keys must match first, then equal text passes without parsing. At relative 1e-12, 50 and
// 50.00000000001 agree (1e-11 against a limit of 5e-11), but 0 and 1e-20 do not. Under an error
// key 1e-17 and -3e-17 agree, which a relative test would refuse.
bool agree(const cell& e, const cell& g, double relative) {
    if (e.key != g.key) return false;
    if (e.text == g.text) return true;
    double a, b;
    if (!as_number(e.text, a) || !as_number(g.text, b)) return false;
    if (e.key.find("error") != std::string::npos) return std::fabs(a - b) <= 1e-9;
    return std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

std::string tolerant_difference(const std::string& expected, const std::string& got,
                                double relative) {
    const std::vector<std::string> e = golden_lines(expected);
    const std::vector<std::string> g = golden_lines(got);
    // The loop below uses one index for both texts, so the counts must be equal.
    if (e.size() != g.size())
        return std::to_string(e.size()) + " lines expected, " + std::to_string(g.size()) + " got";
    // Only standard output holds the models' numbers; the status and standard error are text.
    bool in_stdout = false;
    layout kind = layout::words;
    std::vector<std::string> names;
    bool first_stdout_line = false;
    for (std::size_t i = 0; i < e.size(); ++i) {
        const std::string where =
            "line " + std::to_string(i + 1) + ": expected [" + e[i] + "], got [" + g[i] + "]";
        if (e[i] == "--- stdout" || e[i] == "--- stderr") {
            if (g[i] != e[i]) return where;
            in_stdout = e[i] == "--- stdout";
            first_stdout_line = in_stdout;
            continue;
        }
        if (!in_stdout) {
            if (e[i] != g[i]) return where;
            continue;
        }
        // A header has a comma and no blank; JSON records are kept out by their opening brace,
        // since they can look the same. Table headings start with a blank and contain '['. If
        // neither fits, the layout stays words and this first line is itself compared by cells.
        if (first_stdout_line) { // a CSV header or a table's headings: text
            first_stdout_line = false;
            if (!e[i].empty() && e[i].front() != '{' && e[i].front() != '!' &&
                e[i].find(',') != std::string::npos && e[i].find(' ') == std::string::npos) {
                kind = layout::csv;
                names = split_at(e[i], ',');
            } else if (!e[i].empty() && e[i].front() == ' ' &&
                       e[i].find('[') != std::string::npos) {
                kind = layout::table;
                names = split_blanks(e[i], 2);
            }
            if (kind != layout::words) {
                if (e[i] != g[i]) return where;
                continue;
            }
        }
        // The names come from the expected text but serve both, since the heading lines were found
        // equal above.
        const std::vector<cell> ec = cells_of(e[i], kind, names);
        const std::vector<cell> gc = cells_of(g[i], kind, names);
        if (ec.size() != gc.size()) return where;
        for (std::size_t k = 0; k < ec.size(); ++k)
            if (!agree(ec[k], gc[k], relative)) return where + " at [" + ec[k].text + "]";
    }
    return "";
}
