/*
 * Writes the rows of a toleranced run as CSV, JSON lines, or a table across or down. The
 * constructor settles once which record keys and table columns carry summaries, and the header and
 * the rows then walk the same index vectors, which keeps cells under their headings. A summary is
 * found in a row's keys by its index in the columns' keys, so both lists must have the same order.
 * The columns and the sink are held by reference and must outlive the writer. The header has to be
 * written before the first row; for JSON and the vertical view it writes nothing.
 */
#include "tools/mline/output/signoff_writer.hpp"

#include <algorithm>

#include "engine/inputs/number_text.hpp"
#include "tools/mline/output/row_writer.hpp"
#include "tools/mline/output/table_view.hpp"
#include "tools/mline/output/vertical_view.hpp"

namespace mline {

namespace {

// The summary columns of a key, in the order CSV and JSON write them.
enum class stat { min, max, min_at, max_at, mean, sigma, lo, median, hi };
// The header, csv_row and json_row loop over this one list with the same test of spread, so a CSV
// heading and its field cannot drift apart. A new numeric statistic needs an entry here and a case
// in stat_value.
constexpr struct {
    stat s;
    const char* suffix;
    bool spread; // Monte Carlo only
} stat_columns[] = {{stat::min, "_min", false},       {stat::max, "_max", false},
                    {stat::min_at, "_min_at", false}, {stat::max_at, "_max_at", false},
                    {stat::mean, "_mean", true},      {stat::sigma, "_sigma", true},
                    {stat::lo, "_lo", true},          {stat::median, "_median", true},
                    {stat::hi, "_hi", true}};

// The spread cases dereference k.s.spread, so it must hold a value whenever c_.spread is set. The
// two corner texts have no number and would fall to the default; callers sort them out with
// is_text first.
double stat_value(const summarized_key& k, stat s) {
    switch (s) {
    case stat::min:
        return k.s.min.value;
    case stat::max:
        return k.s.max.value;
    case stat::mean:
        return k.s.spread->mean;
    case stat::sigma:
        return k.s.spread->sigma;
    case stat::lo:
        return k.s.spread->lo;
    case stat::median:
        return k.s.spread->median;
    case stat::hi:
        return k.s.spread->hi;
    default:
        return 0;
    }
}

bool is_text(stat s) {
    return s == stat::min_at || s == stat::max_at;
}

// Anything but min_at gives max_at, so ask is_text first.
const std::string& stat_text(const summarized_key& k, stat s) {
    return s == stat::min_at ? k.min_at : k.max_at;
}

void append_number(output_sink& sink, double v) {
    std::string text;
    append_shortest(text, v);
    sink.append(text);
}

// Compares pointers and not key names: both sides must point at the same quantity objects.
int index_of(const std::vector<const quantity*>& keys, const quantity* q) {
    const auto it = std::find(keys.begin(), keys.end(), q);
    return it == keys.end() ? -1 : static_cast<int>(it - keys.begin());
}

// A min or max column: its heading "NAME min".
std::size_t stat_width(const table_column& t) {
    // The 4 is the length of " min" or " max": a name of 10 characters needs 14, one of up to 8
    // stays at the minimum of 12.
    return std::max(min_table_cell_width, t.shown.name.size() + 4);
}

bool is_result(const quantity* q) {
    return q->source != quantity_source::input && q->source != quantity_source::target;
}

// A cell wider than its column is written whole and pushes the rest of the line to the right.
void pad_left(std::string& out, const std::string& cell, std::size_t width) {
    if (cell.size() < width) out.append(width - cell.size(), ' ');
    out += cell;
}

} // namespace

signoff_writer::signoff_writer(output_format format, const signoff_columns& columns,
                               output_sink& sink)
    : format_(format), c_(columns), sink_(sink) {
    // Without a tolerance box each index is -1, which also turns off the Monte Carlo columns,
    // since they are written only after a summarized key.
    for (const quantity* q : c_.columns->records)
        summary_of_record_.push_back(c_.box ? index_of(c_.keys, q) : -1);
    // Fitted to the width, the table shows the inputs and the min and max of the limited
    // keys (without limits, of the first result), then the other results while they fit.
    const bool fit = c_.fit_width && !c_.columns->vertical;
    const auto& table = c_.columns->table;
    // Inside the constructor this vector hides the enum of the same name. It holds each table
    // column's index into the summarized keys, or -1.
    std::vector<int> stat(table.size(), -1);
    std::vector<std::size_t> width(table.size());
    std::vector<bool> must(table.size(), !fit);
    std::size_t line = c_.yield ? min_table_cell_width + 2 : 0;
    bool first_result = true;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const table_column& t = table[i];
        stat[i] = c_.box && is_result(t.q) ? index_of(c_.keys, t.q) : -1;
        // The first result takes the only min and max even when it has no summary itself; a later
        // result does not inherit them.
        if (fit && stat[i] >= 0 && (c_.yield ? !limited(t.q) : !first_result)) stat[i] = -1;
        if (is_result(t.q)) first_result = false;
        // A column with its gap takes 14 characters at the least, and 42 with min and max: 14 + 2
        // × (12 + 2).
        width[i] = std::max(min_table_cell_width, t.shown.heading().size()) + 2 +
                   (stat[i] >= 0 ? 2 * (stat_width(t) + 2) : 0);
        if (!is_result(t.q) || stat[i] >= 0) must[i] = true;
        if (must[i]) line += width[i];
    }
    // The required columns are already counted in line, so they stay even when they alone pass the
    // width. The others are tried in table order, and a narrow one may still fit after a wide one
    // was left out. The 2 extra allows for the gap that the first column is charged for but does
    // not print.
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!must[i] && line + width[i] <= sweep_table_width + 2) {
            must[i] = true;
            line += width[i];
        }
        if (!must[i]) continue;
        shown_.push_back(i);
        summary_of_table_.push_back(stat[i]);
        // One entry for each printed cell, so one or three for a shown column. The header and
        // table_row step through them with a running index and must advance it in this same
        // pattern.
        widths_.push_back(std::max(min_table_cell_width, table[i].shown.heading().size()));
        if (stat[i] >= 0) {
            widths_.push_back(stat_width(table[i]));
            widths_.push_back(stat_width(table[i]));
        }
    }
}

bool signoff_writer::limited(const quantity* q) const {
    return std::find(c_.limited.begin(), c_.limited.end(), q->key) != c_.limited.end();
}

void signoff_writer::header() {
    // Each JSON line carries its own keys.
    if (format_ == output_format::json) return;
    if (format_ == output_format::csv) {
        const auto& records = c_.columns->records;
        for (std::size_t i = 0; i < records.size(); ++i) {
            append_csv_text(sink_, records[i]->key);
            sink_.append(',');
            if (summary_of_record_[i] < 0) continue;
            for (const auto& sc : stat_columns) {
                if (sc.spread && !c_.spread) continue;
                append_csv_text(sink_, std::string(records[i]->key) + sc.suffix);
                sink_.append(',');
            }
        }
        if (c_.yield) sink_.append("yield,");
        sink_.append("error\n");
        return;
    }
    if (c_.columns->vertical) return;
    std::string out;
    std::size_t w = 0;
    for (std::size_t n = 0; n < shown_.size(); ++n) {
        const table_column& t = c_.columns->table[shown_[n]];
        if (n) out += "  ";
        pad_left(out, t.shown.heading(), widths_[w++]);
        if (summary_of_table_[n] < 0) continue;
        out += "  ";
        pad_left(out, t.shown.name + " min", widths_[w++]);
        out += "  ";
        pad_left(out, t.shown.name + " max", widths_[w++]);
    }
    if (c_.yield) out += "  " + std::string(min_table_cell_width - 5, ' ') + "yield";
    sink_.append(out + '\n');
}

void signoff_writer::row(const toleranced_row& r) {
    switch (format_) {
    case output_format::csv:
        csv_row(r);
        break;
    case output_format::json:
        json_row(r);
        break;
    case output_format::table:
        if (c_.columns->vertical)
            vertical_row(r);
        else
            table_row(r);
        break;
    }
}

void signoff_writer::csv_row(const toleranced_row& r) {
    const auto& records = c_.columns->records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const quantity* q = records[i];
        // An unknown value leaves the field empty, but its comma is still written so that later
        // fields keep their places.
        if (q->known_in(r.nominal)) append_number(sink_, q->value(r.nominal));
        sink_.append(',');
        const int k = summary_of_record_[i];
        if (k < 0) continue;
        // The test for failure comes first: the keys of a failed row are not indexed.
        const bool shown = !r.failed() && r.keys[static_cast<std::size_t>(k)].known;
        for (const auto& sc : stat_columns) {
            if (sc.spread && !c_.spread) continue;
            if (shown) {
                const summarized_key& s = r.keys[static_cast<std::size_t>(k)];
                if (is_text(sc.s))
                    append_csv_text(sink_, stat_text(s, sc.s));
                else
                    append_number(sink_, stat_value(s, sc.s));
            }
            sink_.append(',');
        }
    }
    if (c_.yield) {
        if (r.yield) append_number(sink_, *r.yield);
        sink_.append(',');
    }
    append_csv_text(sink_, r.error);
    sink_.append('\n');
}

void signoff_writer::json_row(const toleranced_row& r) {
    // Turns into a comma after the first member, so leading keys can be left out without a stray
    // comma.
    const char* separator = "";
    auto member = [&](std::string_view key) {
        sink_.append(separator);
        separator = ",";
        append_json_text(sink_, key);
        sink_.append(':');
    };
    sink_.append('{');
    const auto& records = c_.columns->records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const quantity* q = records[i];
        // Skips the summary of the key together with its nominal value.
        if (!q->known_in(r.nominal)) continue;
        member(q->key);
        append_number(sink_, q->value(r.nominal));
        const int k = summary_of_record_[i];
        if (k < 0 || r.failed() || !r.keys[static_cast<std::size_t>(k)].known) continue;
        const summarized_key& s = r.keys[static_cast<std::size_t>(k)];
        for (const auto& sc : stat_columns) {
            if (sc.spread && !c_.spread) continue;
            member(std::string(q->key) + sc.suffix);
            if (is_text(sc.s))
                append_json_text(sink_, stat_text(s, sc.s));
            else
                append_number(sink_, stat_value(s, sc.s));
        }
    }
    if (c_.yield && r.yield) {
        member("yield");
        append_number(sink_, *r.yield);
    }
    if (r.failed()) {
        member("error");
        append_json_text(sink_, r.error);
    }
    sink_.append("}\n");
}

void signoff_writer::table_row(const toleranced_row& r) {
    std::string out;
    std::size_t w = 0;
    for (std::size_t n = 0; n < shown_.size(); ++n) {
        const table_column& t = c_.columns->table[shown_[n]];
        if (n) out += "  ";
        pad_left(out, cell_text(t, r.nominal), widths_[w++]);
        const int k = summary_of_table_[n];
        if (k < 0) continue;
        const summarized_key* s = r.failed() || !r.keys[static_cast<std::size_t>(k)].known
                                      ? nullptr
                                      : &r.keys[static_cast<std::size_t>(k)];
        out += "  ";
        // The minimum is in SI and value_text applies the column's scale, so it reads in the same
        // unit as the nominal. Without a summary both cells are padded blanks, which keeps the
        // columns after them in line.
        pad_left(out, s ? value_text(t, s->s.min.value) : "", widths_[w++]);
        out += "  ";
        pad_left(out, s ? value_text(t, s->s.max.value) : "", widths_[w++]);
    }
    if (c_.yield) {
        out += "  ";
        pad_left(out, r.yield ? six_digits(*r.yield) : "", min_table_cell_width);
    }
    // The error follows the last cell unpadded, as it has no column of its own.
    if (r.failed()) out += "  error: " + r.error;
    sink_.append(out + '\n');
}

void signoff_writer::vertical_row(const toleranced_row& r) {
    std::vector<int> summary_of;
    // Built afresh from the whole table: the vertical view shows every column and each summary,
    // not the choice made for the sweep's width.
    for (const table_column& t : c_.columns->table)
        summary_of.push_back(c_.box ? index_of(c_.keys, t.q) : -1);
    std::string out;
    append_toleranced_vertical_view(out, r, c_.columns->table, summary_of, c_.spread, c_.limits);
    sink_.append(out);
}

} // namespace mline
