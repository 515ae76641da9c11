#include "tools/mline/row_writer.hpp"

#include <algorithm>
#include <cmath>

#include "console/fixed.hpp"
#include "tools/mline/number_text.hpp"

namespace mline {

namespace {

// Wide enough for six significant digits with sign and exponent: -1.23457e-05.
constexpr std::size_t min_table_width = 12;

void pad_left(std::string& out, std::size_t used, std::size_t width) {
    if (used < width) out.insert(out.size() - used, width - used, ' ');
}

} // namespace

row_writer::row_writer(output_format format, std::span<const column> keys,
                       std::vector<table_column> table_columns, output_sink& sink)
    : format_(format), keys_(keys), table_(std::move(table_columns)), sink_(sink) {
    for (const table_column& t : table_)
        widths_.push_back(std::max(min_table_width, t.col->heading.size()));
}

void row_writer::header() {
    std::string& out = sink_.buffer();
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
    sink_.flush_if_full();
}

void row_writer::row(const result_row& r) {
    std::string& out = sink_.buffer();
    switch (format_) {
    case output_format::table:
        for (std::size_t i = 0; i < table_.size(); ++i) {
            if (i) out += "  ";
            const std::size_t before = out.size();
            const double value = r.*(table_[i].col->member) * table_[i].col->table_scale;
            if (const auto& f = table_[i].fixed) {
                char field[64];
                const int w = std::min(f->w, 63);
                vex_edit_fixed(static_cast<float>(value), w, f->d, field);
                std::string_view text(field, static_cast<std::size_t>(w));
                text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
                out += text;
            } else {
                append_six_digits(out, value);
            }
            pad_left(out, out.size() - before, widths_[i]);
        }
        out += '\n';
        break;
    case output_format::csv:
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (i) out += ',';
            append_shortest(out, r.*(keys_[i].member));
        }
        out += '\n';
        break;
    case output_format::json:
        out += '{';
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (i) out += ',';
            out += '"';
            out += keys_[i].key;
            out += "\":";
            // JSON has no infinities or NaNs: such a value is null.
            const double v = r.*(keys_[i].member);
            if (std::isfinite(v))
                append_shortest(out, v);
            else
                out += "null";
        }
        out += "}\n";
        break;
    }
    sink_.flush_if_full();
}

} // namespace mline
