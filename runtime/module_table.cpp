#include "runtime/module_table.hpp"

#include <link.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstring>

// Bounds of the program's own image, placed by the linker.
extern "C" char __executable_start;
extern "C" char _end;

namespace {

// A module as the loader described it: where it was loaded and its program headers, which
// stay mapped as long as the module does. Only these are noted at start-up, where every
// instruction counts; the headers are read when a code address is looked up, which only
// reads memory.
struct module {
    std::uintptr_t base;
    const ElfW(Phdr) * headers;
    int header_count;
    const char* name; // the loader's, alive as long as the module; "" for the program
};

// Enough for the program and the few libraries a dynamically linked build loads.
constexpr int module_capacity = 64;
module modules[module_capacity];
// Published after the modules it counts, so a reader never sees a half-written one.
std::atomic<int> module_count{0};

int note_module(dl_phdr_info* info, std::size_t, void* arg) {
    int& count = *static_cast<int*>(arg);
    if (count == module_capacity) return 1;
    modules[count++] = {info->dlpi_addr, info->dlpi_phdr, info->dlpi_phnum,
                        info->dlpi_name != nullptr ? info->dlpi_name : ""};
    return 0;
}

// /proc/self/exe, read at the first traceback that needs it and kept: readlink is safe in a
// signal handler. 0 not read yet, 1 being read, 2 read (empty when it failed).
std::atomic<int> exe_state{0};
char exe_path[PATH_MAX + 1];

const char* executable_path() {
    int expected = 0;
    if (exe_state.compare_exchange_strong(expected, 1)) {
        ssize_t n = ::readlink("/proc/self/exe", exe_path, sizeof exe_path - 1);
        exe_path[n > 0 ? n : 0] = '\0';
        exe_state.store(2);
    } else if (expected == 1) {
        return nullptr; // another thread is reading it right now
    }
    return exe_path[0] != '\0' ? exe_path : nullptr;
}

bool in_executable(std::uintptr_t pc) {
    return pc >= reinterpret_cast<std::uintptr_t>(&__executable_start) &&
           pc < reinterpret_cast<std::uintptr_t>(&_end);
}

// A loaded part of a module that holds pc.
struct segment {
    const module* owner;
    bool code;
};

segment segment_of(std::uintptr_t pc) {
    const int count = module_count.load(std::memory_order_acquire);
    for (int m = 0; m < count; ++m) {
        const module& mod = modules[m];
        for (int i = 0; i < mod.header_count; ++i) {
            const ElfW(Phdr)& header = mod.headers[i];
            if (header.p_type != PT_LOAD) continue;
            const std::uintptr_t start = mod.base + header.p_vaddr;
            if (pc >= start && pc < start + header.p_memsz)
                return {&mod, (header.p_flags & PF_X) != 0};
        }
    }
    return {nullptr, false};
}

} // namespace

void vex_note_modules() {
    if (module_count.load() != 0) return;
    int count = 0;
    dl_iterate_phdr(note_module, &count);
    module_count.store(count, std::memory_order_release);
}

const char* vex_module_path(std::uintptr_t pc) {
    if (in_executable(pc)) {
        if (const char* exe = executable_path()) return exe;
    }
    const segment s = segment_of(pc);
    return s.owner != nullptr && s.owner->name[0] != '\0' ? s.owner->name : nullptr;
}

bool vex_is_code_address(std::uintptr_t pc) {
    if (in_executable(pc)) return true;
    return segment_of(pc).code;
}

const char* vex_file_name_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}
