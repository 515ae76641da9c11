/*
 * Writes rows as a table, CSV or JSON lines into a sink, in two families: rows of the quantity
 * table, whose columns are given at construction, and keyed rows, which carry their own keys. For
 * either, the header goes first, then each row. A writer made without columns serves keyed rows
 * only. Numbers of the first family go through a per-column text cache, and a vertical table of
 * several solvers holds rows back until a point is complete.
 */
#include "tools/mline/output/row_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "classic/fixed_field.hpp"
#include "engine/inputs/number_text.hpp"
#include "tools/mline/output/vertical_view.hpp"

namespace mline {

namespace {

void pad_left(std::string& out, std::size_t used, std::size_t width) {
    // The text is already at the end of out, so the spaces go in before its last used bytes: "12"
    // with width 5 becomes "   12".
    if (used < width) out.insert(out.size() - used, width - used, ' ');
}

void append_shortest_to(output_sink& sink, double value) {
    std::string text;
    append_shortest(text, value);
    sink.append(text);
}

} // namespace

// A CSV field: quoted when it holds a separator, a quote or a line end.
void append_csv_text(output_sink& sink, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        sink.append(text);
        return;
    }
    sink.append('"');
    for (char c : text) {
        if (c == '"') sink.append('"');
        sink.append(c);
    }
    sink.append('"');
}

void append_json_text(output_sink& sink, std::string_view text) {
    sink.append('"');
    for (char c : text) {
        // Compared as unsigned, so that the bytes of UTF-8 text, negative where char is signed,
        // are passed through and not escaped as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            sink.append('\\');
            sink.append(c);
        } else if (u < 0x20) {
            static const char hex[] = "0123456789abcdef";
            sink.append("\\u00");
            sink.append(hex[u >> 4]);
            sink.append(hex[u & 15]);
        } else {
            sink.append(c);
        }
    }
    sink.append('"');
}

// The columns are kept by pointer and the sink by reference, so both must outlive the writer. The
// cache has one entry per record column, under the same index.
row_writer::row_writer(output_format format, const run_columns& columns, output_sink& sink)
    : format_(format), columns_(&columns), sink_(sink), cache_(columns.records.size()) {
    // A column is at least as wide as its heading, so the heading line and the cells below it end
    // at the same place.
    for (const table_column& t : columns_->table)
        widths_.push_back(std::max(min_table_cell_width, t.shown.heading().size()));
}

// Leaves columns_ null, so the header and row calls for quantity rows must not be used on this
// writer.
row_writer::row_writer(output_format format, output_sink& sink) : format_(format), sink_(sink) {}

void row_writer::header() {
    std::string out;
    switch (format_) {
    case output_format::table:
        // The vertical view has no heading line.
        if (columns_->vertical) break;
        if (columns_->solvers) out += "solver";
        for (std::size_t i = 0; i < columns_->table.size(); ++i) {
            // The two spaces make the solver column eight wide, the width that table_row pads the
            // solver's name to.
            if (!i && columns_->solvers) out += "  ";
            if (i) out += "  ";
            const std::string heading = columns_->table[i].shown.heading();
            out += heading;
            pad_left(out, heading.size(), widths_[i]);
        }
        out += '\n';
        break;
    case output_format::csv:
        sink_.append(out);
        if (columns_->solvers) sink_.append("solver,");
        for (const quantity* q : columns_->records) {
            append_csv_text(sink_, q->key);
            sink_.append(',');
        }
        // Each key before it ended with a comma, so the error column closes the line without one.
        sink_.append("error\n");
        return;
    case output_format::json:
        break;
    }
    sink_.append(out);
}

// Runs for rows that succeeded too: their error is an empty last field, which keeps the field
// count equal to the header's.
void row_writer::end_csv_row(std::string_view error) {
    append_csv_text(sink_, error);
    sink_.append('\n');
}

void row_writer::json_member(const char*& separator, std::string_view key) {
    sink_.append(separator);
    // The caller starts with an empty separator. It turns into a comma after the first member, so
    // members can be left out without a stray comma.
    separator = ",";
    append_json_text(sink_, key);
    sink_.append(':');
}

void row_writer::append_number(std::size_t key, double value) {
    cached_text& c = cache_[key];
    // Bytes are compared and not values, because 0.0 == -0.0 although their texts differ. Size 0
    // marks an entry not yet filled.
    if (c.size == 0 || std::memcmp(&c.value, &value, sizeof value) != 0) {
        // Without a precision to_chars writes the shortest text that reads back as the same
        // double, at most 24 characters, so the 32 of the buffer are enough.
        const auto r = std::to_chars(c.text, c.text + sizeof c.text, value);
        c.value = value;
        c.size = static_cast<unsigned char>(r.ptr - c.text);
    }
    // Room is asked for the whole buffer, then the sink is told where the text really ended.
    char* p = sink_.room(sizeof c.text);
    std::memcpy(p, c.text, c.size);
    sink_.advance(p + c.size);
}

void row_writer::table_row(const mline::row& r) {
    std::string out;
    if (columns_->vertical && columns_->solvers > 1) {
        // The solvers of one point must come one after another. With three solvers the first two
        // calls only store their rows, and the third writes all three side by side and empties the
        // list.
        pending_.push_back(r);
        if (pending_.size() < columns_->solvers) return;
        append_solvers_vertical_view(out, pending_, columns_->table);
        pending_.clear();
        sink_.append(out);
        return;
    }
    if (columns_->vertical) {
        append_vertical_view(out, r, columns_->table);
        sink_.append(out);
        return;
    }
    if (columns_->solvers) {
        out += solver_name(r.solver);
        // Pads the name to eight characters. It must not be longer, as the unsigned count would
        // wrap around.
        out.append(std::string_view("solver").size() + 2 - out.size(), ' ');
    }
    for (std::size_t i = 0; i < columns_->table.size(); ++i) {
        if (i) out += "  ";
        const std::string cell = cell_text(columns_->table[i], r);
        out += cell;
        pad_left(out, cell.size(), widths_[i]);
    }
    if (r.failed()) out += "  error: " + r.error;
    out += '\n';
    sink_.append(out);
}

std::optional<std::string> row_writer::unwritable(const mline::row& r) const {
    if (format_ == output_format::table) {
        for (const table_column& c : columns_->table) {
            if (!c.q->known_in(r)) continue;
            // The table shows the scaled value, and scaling can overflow a finite one. A fixed
            // column must also fit a float: 1e39 is finite as a double but beyond the float range
            // of about 3.4e38.
            const double value = c.q->value(r) * c.shown.scale;
            if (!std::isfinite(value) || (c.fixed && !std::isfinite(static_cast<float>(value))))
                return std::string(c.q->key);
        }
        return std::nullopt;
    }
    // CSV and JSON write the unscaled value of the record columns, so these are checked and not
    // the table's.
    for (const quantity* q : columns_->records)
        if (q->known_in(r) && !std::isfinite(q->value(r))) return std::string(q->key);
    return std::nullopt;
}

void row_writer::row(const mline::row& r) {
    const std::vector<const quantity*>& keys = columns_->records;
    switch (format_) {
    case output_format::table:
        table_row(r);
        break;
    case output_format::csv:
        if (columns_->solvers) {
            sink_.append(solver_name(r.solver));
            sink_.append(',');
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // An unknown value leaves its cell empty, but the comma is still written so that later
            // cells stay under their keys.
            if (keys[i]->known_in(r)) append_number(i, keys[i]->value(r));
            sink_.append(',');
        }
        end_csv_row(r.error);
        break;
    case output_format::json:
        sink_.append('{');
        {
            // A value the row does not have is left out.
            const char* separator = "";
            if (columns_->solvers) {
                json_member(separator, "solver");
                append_json_text(sink_, solver_name(r.solver));
            }
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (!keys[i]->known_in(r)) continue;
                json_member(separator, keys[i]->key);
                append_number(i, keys[i]->value(r));
            }
            if (r.failed()) {
                json_member(separator, "error");
                append_json_text(sink_, r.error);
            }
        }
        sink_.append("}\n");
        break;
    }
}

void row_writer::header(const keyed_row& first) {
    // Only CSV has a header here. Later rows are written by position without their keys, so they
    // must have the first row's keys in the same order.
    if (format_ != output_format::csv) return;
    for (const keyed_value& v : first.values) {
        append_csv_text(sink_, v.key);
        sink_.append(',');
    }
    sink_.append("error\n");
}

std::optional<std::string> row_writer::unwritable(const keyed_row& r) const {
    // Keyed values are shown in their own unit without scaling, so the raw value is what to test.
    for (const keyed_value& v : r.values)
        if (!std::isfinite(v.value)) return v.key;
    return std::nullopt;
}

// Each key padded to a column, the value in six digits aligned to the right, then the unit.
void row_writer::keyed_table_row(const keyed_row& r) {
    constexpr std::size_t key_width = 36, value_width = 14;
    std::string out;
    if (rows_ > 0) out += '\n';
    for (const keyed_value& k : r.values) {
        // A failed row lists its inputs only, followed by the error.
        if (r.failed() && !k.input) continue;
        std::string line = k.key;
        // The key column is 36 wide, but a longer key still gets two spaces: one of 35 characters
        // takes 37.
        line.resize(std::max<std::size_t>(line.size() + 2, key_width), ' ');
        std::string num;
        append_six_digits(num, k.value);
        line += std::string(num.size() < value_width ? value_width - num.size() : 0, ' ') + num;
        if (*k.unit) line += std::string(" ") + k.unit;
        out += line + '\n';
    }
    if (r.failed()) out += "error: " + r.error + '\n';
    sink_.append(out);
}

void row_writer::row(const keyed_row& r) {
    switch (format_) {
    case output_format::table:
        keyed_table_row(r);
        break;
    case output_format::csv:
        for (const keyed_value& v : r.values) {
            // In a failed row an output's cell is empty but keeps its comma; the JSON form leaves
            // the member out altogether.
            if (!r.failed() || v.input) append_shortest_to(sink_, v.value);
            sink_.append(',');
        }
        end_csv_row(r.error);
        break;
    case output_format::json: {
        sink_.append('{');
        const char* separator = "";
        for (const keyed_value& v : r.values) {
            if (r.failed() && !v.input) continue;
            json_member(separator, v.key);
            append_shortest_to(sink_, v.value);
        }
        if (r.failed()) {
            json_member(separator, "error");
            append_json_text(sink_, r.error);
        }
        sink_.append("}\n");
        break;
    }
    }
    // Counted after the row is written, so that the first table row sees zero and gets no blank
    // line before it.
    ++rows_;
}

} // namespace mline
