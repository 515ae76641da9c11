/*
 * Writes rows to a sink as an aligned table, CSV, or one JSON object per line. The table takes its
 * columns from table_, the other two formats from keys_, and each format has its own way to show a
 * column without a value. row() does not test for infinities or NaNs; unwritable() reports them,
 * so it has to be asked before the row is written.
 */
#include "tools/mline/row_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "classic/fixed_field.hpp"
#include "tools/mline/number_text.hpp"

namespace mline {

namespace {

// Wide enough for six significant digits with sign and exponent: -1.23457e-05.
constexpr std::size_t min_table_width = 12;

// The last "used" characters of out are the cell, and the blanks go in front of them. A cell wider
// than its column is left whole and pushes the rest of the line to the right.
void pad_left(std::string& out, std::size_t used, std::size_t width) {
    if (used < width) out.insert(out.size() - used, width - used, ' ');
}

} // namespace

row_writer::row_writer(output_format format, std::span<const column> keys,
                       std::vector<table_column> table_columns, output_sink& sink)
    : format_(format), keys_(keys), table_(std::move(table_columns)), sink_(sink),
      cache_(keys.size()) {
    // A column is at least 12 wide and grows to fit a longer heading; header() and row() share
    // these widths so that they line up.
    for (const table_column& t : table_)
        widths_.push_back(std::max(min_table_width, t.col->heading.size()));
}

void row_writer::header() {
    std::string out;
    switch (format_) {
    case output_format::table:
        for (std::size_t i = 0; i < table_.size(); ++i) {
            if (i) out += "  ";
            out += table_[i].col->heading;
            pad_left(out, table_[i].col->heading.size(), widths_[i]);
        }
        out += '\n';
        break;
    case output_format::csv:
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (i) out += ',';
            out += keys_[i].key;
        }
        out += '\n';
        break;
    case output_format::json:
        break;
    }
    sink_.append(out);
}

// Each key remembers the text of its last number, so a value that repeats from row to row is
// formatted once.
void row_writer::append_number(std::size_t key, double value) {
    cached_text& c = cache_[key];
    // Size 0 marks an entry not yet filled. Comparing bytes rather than values keeps 0.0 and -0.0
    // apart, whose texts differ.
    if (c.size == 0 || std::memcmp(&c.value, &value, sizeof value) != 0) {
        const auto r = std::to_chars(c.text, c.text + sizeof c.text, value);
        c.value = value;
        c.size = static_cast<unsigned char>(r.ptr - c.text);
    }
    // Room is asked for the largest possible text, then the sink advances only by the characters
    // used.
    char* p = sink_.room(sizeof c.text);
    std::memcpy(p, c.text, c.size);
    sink_.advance(p + c.size);
}

namespace {

bool has_value(const column& c, const result_row& r) {
    return !c.has_value || c.has_value(r);
}

} // namespace

// Returns the key of the first column whose number is not finite, or the heading where the key is
// empty. Columns without a value are passed over, as they print no number.
std::optional<std::string> row_writer::unwritable(const result_row& r) const {
    if (format_ == output_format::table) {
        for (const table_column& t : table_) {
            if (!has_value(*t.col, r)) continue;
            const double value = r.*(t.col->member) * t.col->table_scale;
            // The scaled value is tested because that is what the table prints. A fixed field also
            // goes through float, where 1e39 no longer fits although it is finite as a double.
            if (!std::isfinite(value) || (t.fixed && !std::isfinite(static_cast<float>(value))))
                return std::string(t.col->key.empty() ? t.col->heading : t.col->key);
        }
        return std::nullopt;
    }
    for (const column& c : keys_)
        if (has_value(c, r) && !std::isfinite(r.*(c.member))) return std::string(c.key);
    return std::nullopt;
}

void row_writer::row(const result_row& r) {
    switch (format_) {
    case output_format::table: {
        std::string out;
        for (std::size_t i = 0; i < table_.size(); ++i) {
            if (i) out += "  ";
            const std::size_t before = out.size();
            const double value = r.*(table_[i].col->member) * table_[i].col->table_scale;
            if (!has_value(*table_[i].col, r)) {
                out += '-';
            } else if (const auto& f = table_[i].fixed) {
                char field[64];
                // Keeps the field within the 64-byte buffer.
                const int w = std::min(f->w, 63);
                classic::edit_fixed(static_cast<float>(value), w, f->d, field);
                std::string_view text(field, static_cast<std::size_t>(w));
                // The field's own leading blanks are dropped because pad_left aligns the cell. For
                // an all-blank field the search returns npos, which min cuts to the text's size.
                text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
                out += text;
            } else {
                append_six_digits(out, value);
            }
            pad_left(out, out.size() - before, widths_[i]);
        }
        out += '\n';
        sink_.append(out);
        break;
    }
    case output_format::csv:
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (i) sink_.append(',');
            // The comma is written even when the cell is empty, so later cells stay under their
            // headings.
            if (has_value(keys_[i], r)) append_number(i, r.*(keys_[i].member));
        }
        sink_.append('\n');
        break;
    case output_format::json:
        sink_.append('{');
        // Commas follow the members written, not the index, since the first column may be skipped.
        bool first = true;
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (!has_value(keys_[i], r)) continue;
            if (!first) sink_.append(',');
            first = false;
            sink_.append('"');
            sink_.append(keys_[i].key);
            sink_.append("\":");
            append_number(i, r.*(keys_[i].member));
        }
        sink_.append("}\n");
        break;
    }
}

} // namespace mline
