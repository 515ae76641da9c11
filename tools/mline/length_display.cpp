#include "tools/mline/length_display.hpp"

namespace mline {

void show_lengths_in(run_columns& columns, const length_unit& unit) {
    for (table_column& c : columns.table) {
        // A field of the dialog's own shows its digits in its own unit.
        if (c.q->unit != "m" || c.fixed) continue;
        auto copy = std::make_unique<shown_quantity_copy>();
        copy->q = *c.q;
        const std::string_view h = c.q->heading;
        const std::size_t open = h.rfind(" [");
        copy->heading = std::string(h.substr(0, open)) + " [" + std::string(unit.name) + "]";
        copy->q.heading = copy->heading;
        copy->q.table_scale = 1 / unit.metres;
        c.q = &copy->q;
        columns.shown.push_back(std::move(copy));
    }
}

} // namespace mline
