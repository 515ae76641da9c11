#include "runtime/module_table.hpp"

#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstring>

// Bounds of the program's own image, placed by the linker.
extern "C" char __executable_start;
extern "C" char _end;
// The program's dynamic section (declared by <link.h>), defined by the linker only when
// there is one: weak, so that it is null in a program linked statically without position
// independence, as microstrip is.
#pragma weak _DYNAMIC

namespace {

// A module as the loader described it (vex_loaded_module): only that is noted at start-up,
// where every instruction counts; its program headers, which stay mapped as long as the
// module does, are read when a code address is looked up, which only reads memory.
using module = vex_loaded_module;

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

// A program with no dynamic section loads no shared library: the loader's list of modules
// holds nothing but the program itself, which in_executable covers, and the kernel's vDSO,
// which vex_describe_vdso finds without the loader. Such a program notes nothing at start-up.
bool linked_statically() {
    return reinterpret_cast<std::uintptr_t>(&_DYNAMIC[0]) == 0;
}

// The loaded part of a module that holds pc: its module's name and whether it is code.
struct segment {
    bool found;
    const char* name;
    bool code;
};

bool find_in(const module& mod, std::uintptr_t pc, segment& out) {
    for (int i = 0; i < mod.header_count; ++i) {
        const ElfW(Phdr)& header = mod.headers[i];
        if (header.p_type != PT_LOAD) continue;
        const std::uintptr_t start = mod.base + header.p_vaddr;
        if (pc >= start && pc < start + header.p_memsz) {
            out = {true, mod.name, (header.p_flags & PF_X) != 0};
            return true;
        }
    }
    return false;
}

segment segment_of(std::uintptr_t pc) {
    segment s{false, "", false};
    const int count = module_count.load(std::memory_order_acquire);
    for (int m = 0; m < count; ++m)
        if (find_in(modules[m], pc, s)) return s;
    vex_loaded_module vdso;
    if (linked_statically() && vex_describe_vdso(vdso)) find_in(vdso, pc, s);
    return s;
}

} // namespace

void vex_note_modules() {
    if (linked_statically() || module_count.load() != 0) return;
    int count = 0;
    dl_iterate_phdr(note_module, &count);
    module_count.store(count, std::memory_order_release);
}

const char* vex_module_path(std::uintptr_t pc) {
    if (in_executable(pc)) {
        if (const char* exe = executable_path()) return exe;
    }
    const segment s = segment_of(pc);
    return s.found && s.name[0] != '\0' ? s.name : nullptr;
}

bool vex_is_code_address(std::uintptr_t pc) {
    if (in_executable(pc)) return true;
    return segment_of(pc).code;
}

bool vex_describe_vdso(vex_loaded_module& vdso) {
    const std::uintptr_t at = getauxval(AT_SYSINFO_EHDR);
    if (at == 0) return false;
    const auto& elf = *reinterpret_cast<const ElfW(Ehdr)*>(at);
    const auto* headers = reinterpret_cast<const ElfW(Phdr)*>(at + elf.e_phoff);
    // Loaded at its ELF header less the address its first loaded part was linked at.
    const ElfW(Phdr)* first_load = nullptr;
    const ElfW(Phdr)* dynamic = nullptr;
    for (int i = 0; i < elf.e_phnum; ++i) {
        if (headers[i].p_type == PT_LOAD && first_load == nullptr) first_load = &headers[i];
        if (headers[i].p_type == PT_DYNAMIC) dynamic = &headers[i];
    }
    if (first_load == nullptr) return false;
    const std::uintptr_t base = at - first_load->p_vaddr;
    // Named by its DT_SONAME, an offset into its string table; the table's address in the
    // dynamic section is the linked one.
    const char* name = "";
    if (dynamic != nullptr) {
        std::uintptr_t strings = 0;
        const ElfW(Dyn)* soname = nullptr;
        for (const auto* d = reinterpret_cast<const ElfW(Dyn)*>(base + dynamic->p_vaddr);
             d->d_tag != DT_NULL; ++d) {
            if (d->d_tag == DT_STRTAB) strings = d->d_un.d_ptr;
            if (d->d_tag == DT_SONAME) soname = d;
        }
        if (strings != 0 && soname != nullptr)
            name = reinterpret_cast<const char*>(base + strings + soname->d_un.d_val);
    }
    vdso = {base, headers, elf.e_phnum, name};
    return true;
}

const char* vex_file_name_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}
