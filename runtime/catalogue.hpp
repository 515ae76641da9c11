// The message catalogue of the reporter: condition code -> text template.
#pragma once

#include <cstddef>

#include "runtime/condition.hpp"

struct vex_catalogue_entry {
    vex_code code;
    const char* text; // printf template, ending in CR LF
};

// The template of code (exact match, first entry wins), or nullptr when the catalogue has
// no entry for it.
const char* vex_catalogue_lookup(vex_code code);

// The whole table, in catalogue order (for tests and tools).
const vex_catalogue_entry* vex_catalogue_entries();
std::size_t vex_catalogue_size();
