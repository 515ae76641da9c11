// The output statement: builds each record of a layout and hands it, with its CR LF, to
// the system in one write before the next record begins. Nothing is ever held back, so a
// prompt is complete on the console before the read that follows it.
#include "console/output.hpp"

#include <unistd.h>

#include <cstring>

#include "classic/fixed_field.hpp"
#include "console/connect.hpp"
#include "console/units.hpp"
#include "runtime/condition.hpp"
#include "runtime/events.hpp"
#include "runtime/write_all.hpp"

namespace {

[[noreturn]] void fail(vex_output_unit& unit, unsigned message) {
    vex_statement_failure(unit, vex_post_action::release, message);
}

void write_record(vex_output_unit& unit) {
    if (!unit.record.append("\r\n", 2)) fail(unit, VEX_MSG_RECORD_OVERFLOW);
    if (!vex_write_all(unit.fd, unit.record.data(), unit.record.size())) {
        // A hang-up fails the terminal's write as it signals the process: the console
        // event's report and exit come first, and this write then reports nothing.
        vex_yield_to_console_event(unit.fd);
        fail(unit, VEX_MSG_WRITE_ERROR);
    }
    if (unit.cut_after_first) {
        // A file named by VEX_PRINT holds exactly this run's records: cut off whatever an
        // earlier, longer content left after the first one.
        unit.cut_after_first = false;
        off_t end = lseek(unit.fd, 0, SEEK_CUR);
        if (end < 0 || ftruncate(unit.fd, end) != 0) fail(unit, VEX_MSG_WRITE_ERROR);
    }
    unit.record.clear();
}

void run_statement(vex_layout layout, float value) {
    vex_output_unit& unit = vex_console_output();
    vex_begin_statement(unit);
    if (!unit.connected) vex_connect_output(unit);

    unit.record.clear();
    for (const vex_item& item : layout) {
        switch (item.kind) {
        case vex_item_kind::record_break:
            write_record(unit);
            break;
        case vex_item_kind::literal:
            if (!unit.record.append(item.text, std::strlen(item.text)))
                fail(unit, VEX_MSG_RECORD_OVERFLOW);
            break;
        case vex_item_kind::fixed: {
            char* field = unit.record.extend(static_cast<std::size_t>(item.w));
            if (field == nullptr) fail(unit, VEX_MSG_RECORD_OVERFLOW);
            classic::edit_fixed(value, item.w, item.d, field);
            break;
        }
        }
    }
    write_record(unit);
    vex_end_statement(unit);
}

} // namespace

void vex_wseq_fmt(vex_layout layout) {
    run_statement(layout, 0.0f);
}

void vex_wseq_fmt(vex_layout layout, float value) {
    run_statement(layout, value);
}
