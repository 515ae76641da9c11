/*
 * Holds the fixed table that ties a condition code to its message template and to the shape of the
 * values that template takes. The text lookup goes through the entry search, so both give the same
 * answer for a code, and a code without an entry comes back as nullptr. The table is constant and
 * has static storage, so the pointers handed out stay valid for the whole run and nothing needs
 * setting up first.
 */
#include "runtime/catalogue.hpp"

namespace {

// Severity is part of the key: severe(8) is 0xC0000008, while error(8) would be 0x80000008 and
// match no entry.
constexpr vex_code severe(unsigned number) {
    return vex_condition(VEX_SEVERE, number);
}
constexpr vex_code error(unsigned number) {
    return vex_condition(VEX_ERROR, number);
}

// Short names for the shapes, so that each table row fits on one line.
constexpr vex_shape none = vex_shape::none;
constexpr vex_shape source_line = vex_shape::source_line;
constexpr vex_shape unit_file = vex_shape::unit_file;
constexpr vex_shape exception_code = vex_shape::exception_code;
constexpr vex_shape event_name = vex_shape::event_name;

// Only the conditions this program can raise are kept; the run-time's other conditions
// (other statements, file handling, floating-point traps, ...) can never be issued here.
// Every template ends in CR LF: the error stream's text mode turns it into CR CR LF. Each
// entry names the shape of its values, which its test checks against the template.
constexpr vex_catalogue_entry catalogue[] = {
    {severe(8), source_line, "internal consistency check failure, file %s, line %d\r\n"},
    {severe(9), unit_file, "permission to access file denied, unit %d, file %s\r\n"},
    {severe(22), unit_file, "input record too long, unit %d, file %s\r\n"},
    {severe(24), unit_file, "end-of-file during read, unit %d, file %s\r\n"},
    {severe(28), unit_file, "CLOSE error, unit %d, file %s\r\n"},
    {severe(29), unit_file, "file not found, unit %d, file %s\r\n"},
    {severe(30), unit_file, "open failure, unit %d, file %s\r\n"},
    {severe(38), unit_file, "error during write, unit %d, file %s\r\n"},
    {severe(39), unit_file, "error during read, unit %d, file %s\r\n"},
    {severe(40), unit_file, "recursive I/O operation, unit %d, file %s\r\n"},
    {severe(41), none, "insufficient virtual memory\r\n"},
    {severe(42), unit_file, "no such device, unit %d, file %s\r\n"},
    {severe(43), unit_file, "file name specification error, unit %d, file %s\r\n"},
    {severe(47), unit_file, "write to READONLY file, unit %d, file %s\r\n"},
    {severe(59), unit_file, "list-directed I/O syntax error, unit %d, file %s\r\n"},
    {severe(64), unit_file, "input conversion error, unit %d, file %s\r\n"},
    {severe(66), unit_file, "output statement overflows record, unit %d, file %s\r\n"},
    {severe(157), none, "Program Exception - access violation\r\n"},
    {severe(158), none, "Program Exception - datatype misalignment\r\n"},
    {severe(159), none, "Program Exception - breakpoint\r\n"},
    {severe(160), none, "Program Exception - single step\r\n"},
    {severe(161), none, "Program Exception - array bounds exceeded\r\n"},
    {severe(164), none, "Program Exception - integer divide by zero\r\n"},
    {severe(165), none, "Program Exception - integer overflow\r\n"},
    {severe(166), none, "Program Exception - privileged instruction\r\n"},
    {severe(167), none, "Program Exception - in page error\r\n"},
    {severe(168), none, "Program Exception - illegal instruction\r\n"},
    {severe(169), none, "Program Exception - noncontinuable exception\r\n"},
    {severe(170), none, "Program Exception - stack overflow\r\n"},
    {severe(171), none, "Program Exception - invalid disposition\r\n"},
    {severe(172), exception_code, "Program Exception - exception code = 0x%lx (%ld)\r\n"},
    {error(200), event_name, "program aborting due to %s event\r\n"},
    {severe(201), none, "Pentium fdiv flaw detected, please update the processor\r\n"},
};

} // namespace

// Compares the whole 32-bit code, severity included: 0x800000C8 finds message 200, but 0xC00000C8,
// the same number as severe, finds nothing.
const vex_catalogue_entry* vex_catalogue_find(vex_code code) {
    // The loop variable must stay a reference: the address returned is that of the table's own
    // entry, and a copy would be gone after the return.
    for (const vex_catalogue_entry& entry : catalogue)
        if (entry.code == code) return &entry;
    return nullptr;
}

const char* vex_catalogue_lookup(vex_code code) {
    const vex_catalogue_entry* entry = vex_catalogue_find(code);
    // The entry is tested before its text is read, so an unknown code gives nullptr.
    return entry != nullptr ? entry->text : nullptr;
}

// Points at the first entry; valid indexes run from 0 to vex_catalogue_size() - 1, as no sentinel
// entry closes the table.
const vex_catalogue_entry* vex_catalogue_entries() {
    return catalogue;
}
std::size_t vex_catalogue_size() {
    // Taken from the array itself, so the count follows when entries are added or removed.
    return sizeof catalogue / sizeof catalogue[0];
}
