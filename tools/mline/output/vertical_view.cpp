/*
 * Lays out a single point down the page, a quantity to a line, in three forms: one row with the
 * meaning of each quantity, a toleranced row with min and max, and the rows of several solvers
 * side by side. Each form first measures the longest name, up to a cap, then pads each line to
 * fixed positions and appends it to the caller's text. Quantities that a failed row does not know
 * are left out, and errors come last, wrapped to the width of the view.
 */
#include "tools/mline/output/vertical_view.hpp"

#include <algorithm>

#include "engine/inputs/number_text.hpp"

namespace mline {

namespace {

constexpr std::size_t max_name_width = 18, value_width = 12, max_unit_width = 8;

// The words of text in lines of at most width characters (a longer word stands alone).
std::vector<std::string> wrapped(std::string_view text, std::size_t width) {
    // Runs of blanks shrink to one, and empty text gives no lines at all, which callers must allow
    // for. At width 4, "a bb ccc" gives "a bb" and "ccc".
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find(' ', i);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(i, end - i);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!word.empty()) {
            if (!line.empty()) line += ' ';
            line += word;
        }
        // After the last word this passes the end of the text and stops the loop.
        i = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void end_line(std::string& out, std::string line) {
    // For a line of blanks the search returns npos, and npos + 1 wraps to 0, so the whole line is
    // erased. The line is a copy, so the caller's own keeps its padding.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + '\n';
}

// A line already past the column is left as it is, without a blank added.
void pad_to(std::string& line, std::size_t column) {
    if (line.size() < column) line.append(column - line.size(), ' ');
}

} // namespace

void append_vertical_view(std::string& out, const mline::row& r,
                          const std::vector<table_column>& rows) {
    std::size_t name_w = 0, unit_w = 0;
    for (const table_column& c : rows) {
        name_w = std::max(name_w, c.shown.name.size());
        unit_w = std::max(unit_w, c.shown.unit.size());
    }
    // The cap limits the padding and not the text: a longer name is printed whole and shifts its
    // own line only.
    name_w = std::min(name_w, max_name_width);
    unit_w = std::min(unit_w, max_unit_width);
    // With both caps reached this is 18 + 2 + 12 + 1 + 8 + 2 = 43. The subtraction below is
    // unsigned, so vertical_view_width has to stay larger than that.
    const std::size_t meaning_at = name_w + 2 + value_width + 1 + unit_w + 2;
    const std::size_t meaning_w = vertical_view_width - meaning_at;
    for (const table_column& c : rows) {
        const bool is_result =
            c.q->source != quantity_source::input && c.q->source != quantity_source::target;
        // A sound row keeps the line and shows "-" for a value it does not have.
        if (r.failed() && !c.q->known_in(r)) continue;
        if (c.group_start && !(r.failed() && is_result)) out += '\n';
        std::string line = c.shown.name;
        pad_to(line, name_w + 2);
        const std::string value = cell_text(c, r);
        // Sets the value flush right: "50.123" gets 6 blanks before it. A value of 12 characters
        // or more still gets one, so it cannot run into the name.
        line.append(value_width > value.size() ? value_width - value.size() : 1, ' ');
        line += value + ' ' + c.shown.unit;
        pad_to(line, meaning_at);
        const std::vector<std::string> meaning = wrapped(c.q->meaning, meaning_w);
        for (std::size_t k = 0; k < meaning.size(); ++k) {
            // The first line of the meaning shares the line of the value; the others start below
            // it, after blanks.
            if (k) line.assign(meaning_at, ' ');
            line += meaning[k];
            end_line(out, line);
        }
        // The loop above writes nothing for an empty meaning, so the line of the value is ended
        // here.
        if (meaning.empty()) end_line(out, line);
    }
    if (r.failed()) {
        out += '\n';
        for (const std::string& l : wrapped("error: " + r.error, vertical_view_width))
            out += l + '\n';
    }
}

namespace {

// The width includes the gap before the value. In a width of 12, a value of 12 characters such as
// -1.23457e-05 gets one blank and moves the rest of its line by one.
void append_value(std::string& line, const std::string& value, std::size_t width) {
    line.append(width > value.size() ? width - value.size() : 1, ' ');
    line += value;
}

} // namespace

// summary_of runs parallel to rows: each entry is an index into r.keys, or -1 for a quantity
// without a summary.
void append_toleranced_vertical_view(std::string& out, const toleranced_row& r,
                                     const std::vector<table_column>& rows,
                                     const std::vector<int>& summary_of, bool spread,
                                     const std::vector<std::string>& limits) {
    constexpr std::size_t cell = 12;
    std::size_t name_w = 0;
    for (const table_column& c : rows)
        name_w = std::max(name_w, c.shown.name.size());
    name_w = std::min(name_w, max_name_width);
    std::string head(name_w, ' ');
    for (const char* h : {"nominal", "min", "max"})
        append_value(head, h, cell);
    end_line(out, head);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const table_column& c = rows[i];
        const bool is_result =
            c.q->source != quantity_source::input && c.q->source != quantity_source::target;
        if (r.failed() && !c.q->known_in(r.nominal)) continue;
        if (c.group_start && !(r.failed() && is_result)) out += '\n';
        std::string line = c.shown.name;
        pad_to(line, name_w);
        append_value(line, cell_text(c, r.nominal), cell);
        const summarized_key* k = nullptr;
        // The index and the failure are tested before r.keys is read, since -1 is no valid
        // position and a failed row's keys are not to be used.
        if (summary_of[i] >= 0 && !r.failed() &&
            r.keys[static_cast<std::size_t>(summary_of[i])].known)
            k = &r.keys[static_cast<std::size_t>(summary_of[i])];
        if (k) {
            append_value(line, value_text(c, k->s.min.value), cell);
            append_value(line, value_text(c, k->s.max.value), cell);
        }
        // Without a summary the unit follows the nominal value directly, not under the units of
        // the summarized lines.
        end_line(out, line + ' ' + c.shown.unit);
        if (!k || !spread || !k->s.spread) continue;
        const sample_spread& sp = *k->s.spread;
        std::string more(name_w + 2, ' ');
        // The mean, sigma and percentiles go through value_text, so they read in the unit of the
        // line above.
        more += "mean " + value_text(c, sp.mean) + ", sigma " + value_text(c, sp.sigma) +
                "; 0.135/50/99.865%: " + value_text(c, sp.lo) + " " + value_text(c, sp.median) +
                " " + value_text(c, sp.hi);
        end_line(out, more);
    }
    // The limits are joined as typed, so the line ends like "inside A, B".
    if (r.yield) {
        std::string line = "yield";
        pad_to(line, name_w);
        append_value(line, six_digits(*r.yield), cell);
        std::string within;
        for (const std::string& l : limits)
            within += (within.empty() ? "" : ", ") + l;
        out += '\n';
        end_line(out, line + "  inside " + within);
    }
    if (r.failed()) {
        out += '\n';
        for (const std::string& l : wrapped("error: " + r.error, vertical_view_width))
            out += l + '\n';
    }
}

// The rows of one point by each solver of a list, their values side by side under the
// solvers' names, each line the quantity's name, values and unit; each failed row's error
// after them.
void append_solvers_vertical_view(std::string& out, const std::vector<mline::row>& rows,
                                  const std::vector<table_column>& columns) {
    constexpr std::size_t cell = 12;
    std::size_t name_w = 0;
    for (const table_column& c : columns)
        name_w = std::max(name_w, c.shown.name.size());
    name_w = std::min(name_w, max_name_width);
    std::string head = "solver";
    pad_to(head, name_w);
    for (const mline::row& r : rows)
        append_value(head, solver_name(r.solver), cell);
    end_line(out, head);
    // A result's group keeps its blank line as long as one solver succeeded.
    bool all_failed = true;
    for (const mline::row& r : rows)
        all_failed = all_failed && r.failed();
    for (const table_column& c : columns) {
        const bool is_result =
            c.q->source != quantity_source::input && c.q->source != quantity_source::target;
        // One solver that knows the quantity is enough for a line. In it a sound row without the
        // value shows "-", and a failed one leaves 12 blanks, so the values stay under their
        // solvers.
        bool known = false;
        for (const mline::row& r : rows)
            known = known || c.q->known_in(r);
        if (!known) continue;
        if (c.group_start && !(all_failed && is_result)) out += '\n';
        std::string line = c.shown.name;
        pad_to(line, name_w);
        for (const mline::row& r : rows)
            append_value(line, cell_text(c, r), cell);
        end_line(out, line + ' ' + c.shown.unit);
    }
    // Each error names its solver, as several rows may have failed for different reasons.
    for (const mline::row& r : rows) {
        if (!r.failed()) continue;
        out += '\n';
        for (const std::string& l :
             wrapped("error (" + std::string(solver_name(r.solver)) + "): " + r.error,
                     vertical_view_width))
            out += l + '\n';
    }
}

} // namespace mline
