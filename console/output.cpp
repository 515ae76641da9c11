// The output statement: builds each record of a layout and hands it, with its CR LF, to
// the system in one write before the next record begins. Nothing is ever held back, so a
// prompt is complete on the console before the read that follows it.
#include "console/output.hpp"

#include <unistd.h>

#include <cstring>

#include "console/connect.hpp"
#include "console/fixed.hpp"
#include "console/output_unit.hpp"
#include "runtime/diags.hpp"
#include "runtime/write_all.hpp"

namespace {

[[noreturn]] void fail(vex_output_unit& unit, unsigned message) {
    vex_report_io(VEX_POST_RELEASE, vex_severe(message), unit);
    // A severe report does not come back; this only satisfies [[noreturn]] for callers that
    // replaced the exit door with one that returns control by other means.
    __builtin_unreachable();
}

void write_record(vex_output_unit& unit) {
    if (!unit.record.append("\r\n", 2)) fail(unit, VEX_MSG_RECORD_OVERFLOW);
    if (!vex_write_all(unit.fd, unit.record.data(), unit.record.size()))
        fail(unit, VEX_MSG_WRITE_ERROR);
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
    if (unit.busy) vex_report_unit(vex_severe(VEX_MSG_RECURSIVE_IO), unit.number, "unknown");
    unit.busy = true;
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
            vex_edit_fixed(value, item.w, item.d, field);
            break;
        }
        }
    }
    write_record(unit);
    unit.busy = false;
}

} // namespace

void vex_wseq_fmt(vex_layout layout) {
    run_statement(layout, 0.0f);
}

void vex_wseq_fmt(vex_layout layout, float value) {
    run_statement(layout, value);
}
