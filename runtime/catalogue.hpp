// The message catalogue of the reporter: condition code -> text template.
#pragma once

#include <cstddef>

#include "runtime/condition.hpp"

// The values a template takes, named by its conversions. Each shape has its own report
// entry point, so a caller hands a template exactly the values it asks for.
enum class vex_shape : unsigned char {
    none,           // no conversion: the template is the text
    source_line,    // file %s, line %d: a source module's name and a line in it
    unit_file,      // unit %d, file %s: a unit's number and its file name
    exception_code, // 0x%lx (%ld): a fault's code, shown twice
    event_name,     // %s: the name of a console event
};

struct vex_catalogue_entry {
    vex_code code;
    vex_shape shape;
    const char* text; // printf template, ending in CR LF
};

// The entry of code (exact match, first entry wins), or nullptr when the catalogue has none.
const vex_catalogue_entry* vex_catalogue_find(vex_code code);

// The template of code, or nullptr when the catalogue has no entry for it.
const char* vex_catalogue_lookup(vex_code code);

// The whole table, in catalogue order (for tests and tools).
const vex_catalogue_entry* vex_catalogue_entries();
std::size_t vex_catalogue_size();
