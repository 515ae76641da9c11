/*
 * Turns a solved board into text, either as aligned tables for reading or as one CSV or JSON
 * record per job. For tables, each section fills a grid of strings and leaves the spacing to one
 * aligning function. For records, each job's row goes through row_writer into a string, which is
 * then cut up and put behind the board's own leading fields. Jobs are told apart by class_name:
 * empty for a width target, set for a net class. A job's line indexes the result's lines, and a
 * line's layer indexes the board's layers.
 */
#include "tools/mline/output/board_view.hpp"

#include <algorithm>
#include <map>

#include "engine/inputs/number_text.hpp"
#include "engine/quantities.hpp"
#include "tools/mline/output/row_writer.hpp"

namespace mline {

namespace {

using table = std::vector<std::vector<std::string>>;

// Characters shown, counting each UTF-8 sequence once (εr, tanδ).
std::size_t shown_width(const std::string& s) {
    // UTF-8 continuation bytes have 10 as their top two bits, so only the first byte of a sequence
    // counts: εr is three bytes but two characters wide.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The rows with their columns aligned, two spaces apart, the first row the headings.
std::string aligned(const table& t) {
    // The widths must be known before the first row is written, so the grid is walked twice. A row
    // may have more cells than the headings; the list grows as wider rows turn up.
    std::vector<std::size_t> widths;
    for (const auto& r : t)
        for (std::size_t c = 0; c < r.size(); ++c) {
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], shown_width(r[c]));
        }
    std::string out;
    for (const auto& r : t) {
        std::string line;
        for (std::size_t c = 0; c < r.size(); ++c) {
            line += r[c];
            // The last cell of a row gets no padding. The others are filled up by shown width, not
            // byte count, so that Greek letters do not shift the columns after them.
            if (c + 1 < r.size()) line += std::string(widths[c] - shown_width(r[c]) + 2, ' ');
        }
        // Empty cells at the end of a row leave only the padding of the cells before them, which
        // is dropped here.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }
    return out;
}

// Takes metres: 0.0002 gives "0.2 mm".
std::string mm(double m) {
    return six_digits(m * 1e3) + " mm";
}

// The key must be one that the quantity table has, since the lookup's result is used without a
// check.
double value_of_key(const row& r, std::string_view key) {
    return find_quantity(key)->value(r);
}

const std::string& layer_name(const board_result& b, std::size_t line) {
    return b.board.layers[b.lines[line].layer].name;
}

std::string stackup_table(const board_result& b) {
    table t{{"layer", "type", "thickness", "material", "εr", "tanδ", "copper"}};
    std::vector<board_length> all;
    int copper = 0;
    for (const board_layer& l : b.board.layers) {
        // Copper counts towards the total thickness as well as the dielectrics, so every layer's
        // length is collected.
        all.push_back(l.thickness);
        const bool metal = is_copper(l);
        copper += metal ? 1 : 0;
        // Copper has no εr or tanδ cell, other layers no copper cell. Copper of 35e-6 m reads "35
        // um" there, followed by its weight as a multiple of the thickness of one ounce.
        t.push_back({l.name, l.type, mm(l.thickness.m), l.material, metal ? "" : six_digits(l.er),
                     metal ? "" : six_digits(l.tand),
                     metal ? six_digits(l.thickness.m * 1e6) + " um, " +
                                 six_digits(l.thickness.m / copper_oz_thickness_m) + " oz"
                           : ""});
    }
    std::string out = b.board.file + ": " + std::to_string(copper) + " copper layers, " +
                      mm(sum_lengths(all).m) + " thick" +
                      (b.board.finish.empty() ? "" : ", finish " + b.board.finish) + "\n\n";
    return out + aligned(t);
}

std::string lines_table(const board_result& b, const board_request& q) {
    table t{{"layer", "line", "planes", "h", "h above", "εr", "tanδ", "t", "mask"}};
    for (const board_line& l : b.lines) {
        std::string planes;
        // Each plane is an optional index into the board's layers. A line may have one, both or
        // neither, and the comma goes in only before a second name.
        for (auto p : {l.plane_above, l.plane_below})
            if (p) planes += (planes.empty() ? "" : ", ") + b.board.layers[*p].name;
        std::string mask;
        // The mask is shown only for the field solver. For the closed forms the cell stays empty,
        // and an outer line is named plain microstrip below for the same reason: the table then
        // describes the line without its mask.
        if (l.mask && q.field)
            mask = mm(l.mask->t.m) + ", εr " + six_digits(l.mask->er) + ", tanδ " +
                   six_digits(l.mask->tand);
        t.push_back({b.board.layers[l.layer].name,
                     q.field   ? line_description(l)
                     : l.outer ? "microstrip"
                               : line_description(l),
                     planes, mm(l.h.m), l.outer ? "" : mm(l.h_above.m), six_digits(l.er),
                     six_digits(l.tand), mm(l.t.m), mask});
    }
    return std::string("Lines (") + (q.field ? "field solver" : "closed forms") + ")\n" +
           aligned(t);
}

// A job's impedance cell: Z0 of a single line, Zdiff of a pair.
std::string impedance(const board_job& j) {
    // Only the job's first row is read. The test for no rows has to come first, because front() of
    // an empty vector is undefined.
    if (j.rows.empty() || j.rows.front().failed()) return "failed";
    return six_digits(value_of_key(j.rows.front(), j.pair ? "z_diff_ohm" : "z0_ohm")) + " ohm";
}

std::string widths_table(const board_result& b) {
    table t{{"layer", "line", "target", "w", "s", "achieved", "eeff"}};
    for (const board_job& j : b.jobs) {
        if (!j.class_name.empty()) continue;
        // Null stands for a job without a usable row. The w cell then says "failed" and the cells
        // after it stay empty, so each later use of r tests it first.
        const row* r = j.rows.empty() || j.rows.front().failed() ? nullptr : &j.rows.front();
        t.push_back({layer_name(b, j.line), line_type_name(b.lines[j.line], j.pair),
                     j.target + " ohm", r ? mm(r->section.w_m) : "failed",
                     j.pair && r ? mm(r->section.s_m) : "", r ? impedance(j) : "",
                     r ? six_digits(value_of_key(*r, j.pair ? "eeff_odd" : "eeff")) : ""});
    }
    return "Widths\n" + aligned(t);
}

std::string classes_table(const board_result& b) {
    table t{{"class", "layer", "w", "Z0", "pair w", "gap", "Zdiff"}};
    // Maps a class and line to their row in t, because the single line and the pair of one class
    // come as separate jobs but share a row.
    std::map<std::pair<std::string, std::size_t>, std::size_t> row_of;
    for (const board_job& j : b.jobs) {
        if (j.class_name.empty()) continue;
        const auto key = std::make_pair(j.class_name, j.line);
        if (!row_of.count(key)) {
            // The index is taken before the push, so it is that of the row about to be added. The
            // headings are row 0, so the first class gets 1.
            row_of[key] = t.size();
            t.push_back({j.class_name, layer_name(b, j.line), "", "", "", "", ""});
        }
        // The reference is taken after any push_back, which could move the rows and leave an
        // earlier reference dangling.
        std::vector<std::string>& r = t[row_of[key]];
        // A job's class name must be among the board's classes, as the search result is
        // dereferenced at once. The widths shown come from the class itself, not from the job's
        // row.
        const net_class& c =
            *std::find_if(b.board.classes.begin(), b.board.classes.end(),
                          [&](const net_class& n) { return n.name == j.class_name; });
        if (j.pair) {
            r[4] = mm(c.pair_w.m);
            r[5] = mm(c.pair_s.m);
            r[6] = impedance(j);
        } else {
            r[2] = mm(c.track_w.m);
            r[3] = impedance(j);
        }
    }
    return "Net classes\n" + aligned(t);
}

// A quote inside a quoted field is doubled: a"b becomes "a""b". Text without a separator, quote or
// line end is returned as it is.
std::string csv_field(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

std::string json_text(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            static const char hex[] = "0123456789abcdef";
            q += std::string("\\u00") + hex[(c >> 4) & 15] + hex[c & 15];
            continue;
        }
        q += c;
    }
    return q + "\"";
}

// The fields of one CSV line as row_writer wrote them (quoted where they hold a separator).
std::vector<std::string> csv_fields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t k = 0; k < line.size(); ++k) {
        const char c = line[k];
        if (quoted && c == '"' && k + 1 < line.size() && line[k + 1] == '"') {
            fields.back() += c;
            ++k;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// A job's row as its command writes it: the header line and the row's line.
std::pair<std::string, std::string> written(const board_job& j, output_format f) {
    std::string text;
    {
        output_sink sink(text);
        row_writer w(f, j.columns, sink);
        w.header();
        for (const row& r : j.rows)
            w.row(r);
        // The text is read only after the flush, when the sink has handed over what it holds.
        sink.flush();
    }
    // JSON has no header line, so the first line is already the row.
    if (f == output_format::json) return {"", text.substr(0, text.find('\n'))};
    const std::size_t end = text.find('\n');
    return {text.substr(0, end), text.substr(end + 1, text.find('\n', end + 1) - end - 1)};
}

std::string records(const board_result& b, output_format f) {
    const bool classes = !b.board.classes.empty();
    std::string out;
    if (f == output_format::json) {
        for (const board_job& j : b.jobs) {
            const std::string row = written(j, f).second;
            // The row brings its own braces: substr(1) drops the opening one so that its members
            // continue this object. A bare {} has size 2 and needs no comma.
            out += "{\"layer\":" + json_text(layer_name(b, j.line)) +
                   (classes ? ",\"class\":" + json_text(j.class_name) : "") +
                   ",\"line\":" + json_text(line_type_name(b.lines[j.line], j.pair)) +
                   (row.size() > 2 ? "," : "") + row.substr(1) + "\n";
        }
        return out;
    }
    // Jobs of different line types have different keys, so a first pass gathers the union of the
    // keys and each job's cells by key, and a second pass writes them under one header.
    std::vector<std::string> keys;
    std::vector<std::map<std::string, std::string>> cells;
    for (const board_job& j : b.jobs) {
        const auto [header, row] = written(j, f);
        const std::vector<std::string> names = csv_fields(header), values = csv_fields(row);
        cells.emplace_back();
        // A key new to the header that its row has before a known key goes right after the
        // key before it (h_above_m beside h_m); the others go to the end in their order.
        auto after = keys.begin();
        for (std::size_t k = 0; k < names.size() && k < values.size(); ++k) {
            auto at = std::find(keys.begin(), keys.end(), names[k]);
            if (at == keys.end()) {
                // With keys w_m, h_m, er and a row w_m, h_m, h_above_m, er, the key h_above_m is
                // new and er is known, so it goes in after h_m.
                const bool gap = k + 1 < names.size() &&
                                 std::find(keys.begin(), keys.end(), names[k + 1]) != keys.end();
                at = keys.insert(gap ? after : keys.end(), names[k]);
            }
            // Taken from at, which insert has just renewed; the insertion invalidates older
            // iterators into keys.
            after = at + 1;
            cells.back()[names[k]] = values[k];
        }
    }
    // The error column last, as in every run's CSV.
    keys.erase(std::remove(keys.begin(), keys.end(), "error"), keys.end());
    // Added even if no job brought it, so the header of a board without jobs still ends in this
    // column.
    keys.push_back("error");
    out += classes ? "layer,class,line" : "layer,line";
    for (const std::string& k : keys)
        out += "," + csv_field(k);
    out += "\n";
    for (std::size_t n = 0; n < b.jobs.size(); ++n) {
        const board_job& j = b.jobs[n];
        out += csv_field(layer_name(b, j.line)) + (classes ? "," + csv_field(j.class_name) : "") +
               "," + line_type_name(b.lines[j.line], j.pair);
        for (const std::string& k : keys) {
            // The cells were stored one map per job, in job order, so n fits both lists. A key
            // that the job's line type lacks gives an empty cell, keeping the columns in step.
            const auto c = cells[n].find(k);
            out += "," + (c == cells[n].end() ? std::string() : csv_field(c->second));
        }
        out += "\n";
    }
    return out;
}

} // namespace

std::string board_view(const board_result& b, const board_request& q) {
    if (q.format != output_format::table) return records(b, q.format);
    std::string out = stackup_table(b) + "\n" + lines_table(b, q) + "\n" + widths_table(b);
    if (!b.board.classes.empty()) out += "\n" + classes_table(b);
    return out;
}

} // namespace mline
