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
    if (used < width) out.insert(out.size() - used, width - used, ' ');
}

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

} // namespace

row_writer::row_writer(output_format format, const run_columns& columns, output_sink& sink)
    : format_(format), columns_(columns), sink_(sink), cache_(columns.records.size()) {
    for (const table_column& t : columns_.table)
        widths_.push_back(std::max(min_table_cell_width, t.shown.heading().size()));
}

void row_writer::header() {
    std::string out;
    switch (format_) {
    case output_format::table:
        if (columns_.vertical) break;
        for (std::size_t i = 0; i < columns_.table.size(); ++i) {
            if (i) out += "  ";
            const std::string heading = columns_.table[i].shown.heading();
            out += heading;
            pad_left(out, heading.size(), widths_[i]);
        }
        out += '\n';
        break;
    case output_format::csv:
        for (const quantity* q : columns_.records) {
            out += q->key;
            out += ',';
        }
        out += "error\n";
        break;
    case output_format::json:
        break;
    }
    sink_.append(out);
}

void row_writer::append_number(std::size_t key, double value) {
    cached_text& c = cache_[key];
    if (c.size == 0 || std::memcmp(&c.value, &value, sizeof value) != 0) {
        const auto r = std::to_chars(c.text, c.text + sizeof c.text, value);
        c.value = value;
        c.size = static_cast<unsigned char>(r.ptr - c.text);
    }
    char* p = sink_.room(sizeof c.text);
    std::memcpy(p, c.text, c.size);
    sink_.advance(p + c.size);
}

std::string cell_text(const table_column& c, const mline::row& r) {
    std::string out;
    // A failed row has no results; a sound one lacks only what has no value there (the
    // wavelength at f = 0), shown as "-".
    if (!c.q->known_in(r)) return r.failed() ? out : "-";
    const double value = c.q->value(r) * c.shown.scale;
    if (!std::isfinite(value)) return "-";
    if (const auto& f = c.fixed) {
        char field[64];
        const int w = std::min(f->w, 63);
        classic::edit_fixed(static_cast<float>(value), w, f->d, field);
        std::string_view text(field, static_cast<std::size_t>(w));
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
        out += text;
    } else {
        append_six_digits(out, value);
    }
    return out;
}

void row_writer::table_row(const mline::row& r) {
    std::string out;
    if (columns_.vertical) {
        append_vertical_view(out, r, columns_.table);
        sink_.append(out);
        return;
    }
    for (std::size_t i = 0; i < columns_.table.size(); ++i) {
        if (i) out += "  ";
        const std::string cell = cell_text(columns_.table[i], r);
        out += cell;
        pad_left(out, cell.size(), widths_[i]);
    }
    if (r.failed()) out += "  error: " + r.error;
    out += '\n';
    sink_.append(out);
}

std::optional<std::string> row_writer::unwritable(const mline::row& r) const {
    if (format_ == output_format::table) {
        for (const table_column& c : columns_.table) {
            if (!c.q->known_in(r)) continue;
            const double value = c.q->value(r) * c.shown.scale;
            if (!std::isfinite(value) || (c.fixed && !std::isfinite(static_cast<float>(value))))
                return std::string(c.q->key);
        }
        return std::nullopt;
    }
    for (const quantity* q : columns_.records)
        if (q->known_in(r) && !std::isfinite(q->value(r))) return std::string(q->key);
    return std::nullopt;
}

void row_writer::row(const mline::row& r) {
    const std::vector<const quantity*>& keys = columns_.records;
    switch (format_) {
    case output_format::table:
        table_row(r);
        break;
    case output_format::csv:
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i]->known_in(r)) append_number(i, keys[i]->value(r));
            sink_.append(',');
        }
        append_csv_text(sink_, r.error);
        sink_.append('\n');
        break;
    case output_format::json:
        sink_.append('{');
        {
            // A value the row does not have is left out.
            const char* separator = "";
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (!keys[i]->known_in(r)) continue;
                sink_.append(separator);
                separator = ",";
                sink_.append('"');
                sink_.append(keys[i]->key);
                sink_.append("\":");
                append_number(i, keys[i]->value(r));
            }
            if (r.failed()) {
                sink_.append(separator);
                sink_.append("\"error\":");
                append_json_text(sink_, r.error);
            }
        }
        sink_.append("}\n");
        break;
    }
}

} // namespace mline
