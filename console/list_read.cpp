// The list-directed read statements of the dialog: one statement, one item. A statement
// always starts on a fresh line, interprets one value, assigns it (or leaves the item alone
// for a null value or a slash) and abandons the rest of the line.
#include "console/list_read.hpp"

#include "console/connect.hpp"
#include "console/input_unit.hpp"
#include "console/line_reader.hpp"
#include "console/list_scan.hpp"
#include "console/numconv.hpp"
#include "runtime/diags.hpp"

namespace {

// The unit's busy mark for the length of one statement. It is cleared on every way out,
// including a fatal report whose exit door throws (tests, fuzzing).
class busy_mark {
  public:
    explicit busy_mark(vex_input_unit& unit) : unit_(unit) {
        if (unit_.busy) vex_report_unit(vex_severe(VEX_MSG_RECURSIVE_IO), unit_.number, "unknown");
        unit_.busy = true;
    }
    ~busy_mark() { unit_.busy = false; }
    busy_mark(const busy_mark&) = delete;
    busy_mark& operator=(const busy_mark&) = delete;

  private:
    vex_input_unit& unit_;
};

vex_input_unit& connected_unit() {
    vex_input_unit& unit = vex_console_input();
    if (!unit.connected) vex_connect_input(unit);
    return unit;
}

// One read statement from its start to its end: busy mark, a fresh line, the string buffer
// and the scan state, all released when the statement ends, whichever way it ends.
class read_statement {
  public:
    read_statement() : unit(connected_unit()), busy_(unit) {
        vex_get(unit);
        state.string_buffer = strings_;
        state.first_token_of_line = true;
        unit.content_seen = false;
        vex_list_scan(unit, state);
    }

    [[noreturn]] void conversion_error() { vex_input_failure(unit, VEX_MSG_CONVERSION_ERROR); }

    vex_input_unit& unit;
    vex_list_state state;

  private:
    busy_mark busy_;
    // The string buffer lives with the statement on the stack: it cannot fail to be had
    // (so insufficient memory is never reported for it) and costs no allocation per read.
    char strings_[vex_string_buffer_size];
};

} // namespace

void vex_list_read_integer(std::int32_t& item) {
    read_statement statement;
    const vex_list_state& value = statement.state;
    if (value.null || value.slash) return;
    if (value.string) statement.conversion_error();
    if (value.logical) {
        item = value.logical_true ? -1 : 0;
        return;
    }
    if (value.integer_form) {
        const vex_int32_result r = vex_text_to_int32(value.token, value.token_length);
        if (!r.ok) statement.conversion_error();
        item = r.value;
    } else {
        const vex_double_result r = vex_text_to_double(value.token, value.token_length);
        if (!r.ok) statement.conversion_error();
        item = vex_truncate_to_int32(r.value);
    }
    // In pair mode an integer item takes the first number and ignores the rest of the line.
}

void vex_list_read_real(float& item) {
    read_statement statement;
    const vex_list_state& value = statement.state;
    if (value.null || value.slash) return;
    if (value.string) statement.conversion_error();
    if (value.logical) {
        item = value.logical_true ? -1.0f : 0.0f;
        return;
    }
    const vex_single_result r = vex_text_to_single(value.token, value.token_length);
    if (!r.ok) statement.conversion_error();
    item = r.value;
    if (value.pair_mode) vex_list_finish_pair(statement.unit, statement.state);
}
