#include "runtime/catalogue.hpp"

namespace {

constexpr vex_code severe(unsigned number) {
    return vex_condition(VEX_SEVERE, number);
}
constexpr vex_code error(unsigned number) {
    return vex_condition(VEX_ERROR, number);
}

// Only the conditions this program can raise are kept; the run-time's other conditions
// (other statements, file handling, floating-point traps, ...) can never be issued here.
// Every template ends in CR LF: the error stream's text mode turns it into CR CR LF.
constexpr vex_catalogue_entry catalogue[] = {
    {severe(8), "internal consistency check failure, file %s, line %d\r\n"},
    {severe(9), "permission to access file denied, unit %d, file %s\r\n"},
    {severe(22), "input record too long, unit %d, file %s\r\n"},
    {severe(24), "end-of-file during read, unit %d, file %s\r\n"},
    {severe(28), "CLOSE error, unit %d, file %s\r\n"},
    {severe(29), "file not found, unit %d, file %s\r\n"},
    {severe(30), "open failure, unit %d, file %s\r\n"},
    {severe(38), "error during write, unit %d, file %s\r\n"},
    {severe(39), "error during read, unit %d, file %s\r\n"},
    {severe(40), "recursive I/O operation, unit %d, file %s\r\n"},
    {severe(41), "insufficient virtual memory\r\n"},
    {severe(42), "no such device, unit %d, file %s\r\n"},
    {severe(43), "file name specification error, unit %d, file %s\r\n"},
    {severe(47), "write to READONLY file, unit %d, file %s\r\n"},
    {severe(59), "list-directed I/O syntax error, unit %d, file %s\r\n"},
    {severe(64), "input conversion error, unit %d, file %s\r\n"},
    {severe(66), "output statement overflows record, unit %d, file %s\r\n"},
    {severe(157), "Program Exception - access violation\r\n"},
    {severe(158), "Program Exception - datatype misalignment\r\n"},
    {severe(159), "Program Exception - breakpoint\r\n"},
    {severe(160), "Program Exception - single step\r\n"},
    {severe(161), "Program Exception - array bounds exceeded\r\n"},
    {severe(164), "Program Exception - integer divide by zero\r\n"},
    {severe(165), "Program Exception - integer overflow\r\n"},
    {severe(166), "Program Exception - privileged instruction\r\n"},
    {severe(167), "Program Exception - in page error\r\n"},
    {severe(168), "Program Exception - illegal instruction\r\n"},
    {severe(169), "Program Exception - noncontinuable exception\r\n"},
    {severe(170), "Program Exception - stack overflow\r\n"},
    {severe(171), "Program Exception - invalid disposition\r\n"},
    {severe(172), "Program Exception - exception code = 0x%lx (%ld)\r\n"},
    {error(200), "program aborting due to %s event\r\n"},
    {severe(201), "Pentium fdiv flaw detected, please update the processor\r\n"},
};

} // namespace

const char* vex_catalogue_lookup(vex_code code) {
    for (const vex_catalogue_entry& entry : catalogue)
        if (entry.code == code) return entry.text;
    return nullptr;
}

const vex_catalogue_entry* vex_catalogue_entries() {
    return catalogue;
}
std::size_t vex_catalogue_size() {
    return sizeof catalogue / sizeof catalogue[0];
}
