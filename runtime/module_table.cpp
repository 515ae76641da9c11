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

struct segment {
    std::uintptr_t start;
    std::uintptr_t end;
    const char* name; // the loader's, alive as long as the module; "" for the program
    bool code;
};

// Enough for the program and the few libraries a dynamically linked build loads.
constexpr int segment_capacity = 128;
segment segments[segment_capacity];
// Published after the segments it counts, so a reader never sees a half-written one.
std::atomic<int> segment_count{0};

int note_module(dl_phdr_info* info, std::size_t, void* arg) {
    int& count = *static_cast<int*>(arg);
    for (int i = 0; i < info->dlpi_phnum && count < segment_capacity; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD) continue;
        const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
        segments[count++] = {start, start + header.p_memsz,
                             info->dlpi_name != nullptr ? info->dlpi_name : "",
                             (header.p_flags & PF_X) != 0};
    }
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

const segment* segment_of(std::uintptr_t pc) {
    const int count = segment_count.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        if (pc >= segments[i].start && pc < segments[i].end) return &segments[i];
    return nullptr;
}

} // namespace

void vex_note_modules() {
    if (segment_count.load() != 0) return;
    int count = 0;
    dl_iterate_phdr(note_module, &count);
    segment_count.store(count, std::memory_order_release);
}

const char* vex_module_path(std::uintptr_t pc) {
    if (in_executable(pc)) {
        if (const char* exe = executable_path()) return exe;
    }
    const segment* s = segment_of(pc);
    return s != nullptr && s->name[0] != '\0' ? s->name : nullptr;
}

bool vex_is_code_address(std::uintptr_t pc) {
    if (in_executable(pc)) return true;
    const segment* s = segment_of(pc);
    return s != nullptr && s->code;
}

const char* vex_file_name_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}
