#include "tools/mline/output/table_cells.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "classic/fixed_field.hpp"
#include "engine/inputs/number_text.hpp"

namespace mline {

const char* solver_name(solver_kind s) {
    return s == solver_kind::field ? "field" : "closed";
}

std::string cell_text(const table_column& c, const mline::row& r) {
    std::string out;
    // A failed row has no results; a sound one lacks only what has no value there (the
    // wavelength at f = 0), shown as "-".
    if (!c.q->known_in(r)) return r.failed() ? out : "-";
    return value_text(c, c.q->value(r));
}

std::string value_text(const table_column& c, double in_si) {
    std::string out;
    const double value = in_si * c.shown.scale;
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

} // namespace mline
