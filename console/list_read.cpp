// The list-directed read statements of the dialog: one statement, one item. A statement
// always starts on a fresh line, interprets one value, assigns it (or leaves the item alone
// for a null value or a slash) and abandons the rest of the line.
#include "console/list_read.hpp"

#include "console/connect.hpp"
#include "console/line_reader.hpp"
#include "console/list_scan.hpp"
#include "console/numconv.hpp"
#include "console/units.hpp"
#include "runtime/condition.hpp"

namespace {

// The statement's hold on the unit, taken before the unit is connected and given back on
// every way out, including a fatal report whose exit door throws (tests, fuzzing).
class unit_hold {
  public:
    explicit unit_hold(vex_input_unit& unit) : unit_(unit) { vex_begin_statement(unit_); }
    ~unit_hold() { vex_end_statement(unit_); }
    unit_hold(const unit_hold&) = delete;
    unit_hold& operator=(const unit_hold&) = delete;

  private:
    vex_input_unit& unit_;
};

// One read statement from its start to its end: the hold on the unit, a fresh line, the
// string buffer and the scan state, all released when the statement ends, whichever way it
// ends.
class read_statement {
  public:
    read_statement() : unit(vex_console_input()), hold_(unit) {
        if (!unit.connected) vex_connect_input(unit);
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
    unit_hold hold_;
    // The string buffer lives with the statement on the stack: it cannot fail to be had
    // (so insufficient memory is never reported for it) and costs no allocation per read.
    char strings_[vex_string_buffer_size];
};

// The values that are not numbers, alike for both kinds of item: a null value or a slash
// leaves the item alone, a quoted string is a conversion error, a logical value is -1 for
// true and 0 for false. True when the item is settled so; false for a number.
template <typename Item>
bool settled_without_a_number(read_statement& statement, Item& item) {
    const vex_list_state& value = statement.state;
    if (value.null || value.slash) return true;
    if (value.string) statement.conversion_error();
    if (value.logical) {
        item = value.logical_true ? Item(-1) : Item(0);
        return true;
    }
    return false;
}

} // namespace

void vex_list_read_integer(std::int32_t& item) {
    read_statement statement;
    if (settled_without_a_number(statement, item)) return;
    const vex_list_state& value = statement.state;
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
    if (settled_without_a_number(statement, item)) return;
    const vex_list_state& value = statement.state;
    const vex_single_result r = vex_text_to_single(value.token, value.token_length);
    if (!r.ok) statement.conversion_error();
    item = r.value;
    if (value.pair_mode) vex_list_finish_pair(statement.unit, statement.state);
}
