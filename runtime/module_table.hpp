// The modules of the process (the program and its shared libraries) and the address ranges
// they occupy, noted once at start-up so that the traceback can name the module of a code
// address from a signal handler without asking the loader, which takes locks.
#pragma once

#include <cstdint>

// Notes the modules loaded now. Called at start-up, outside any signal handler; modules
// loaded later stay unknown.
void vex_note_modules();

// The full path of the module (the program or a shared library) that holds pc, or nullptr
// when none does. The program itself is named by /proc/self/exe: the loader knows it only by
// the name it was started with, and a statically linked program has no loader records.
const char* vex_module_path(std::uintptr_t pc);

// Whether pc lies in code: an executable part of a noted module, or the program's own image.
bool vex_is_code_address(std::uintptr_t pc);

// The part of path after its last '/'.
const char* vex_file_name_of(const char* path);
