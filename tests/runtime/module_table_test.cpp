// The module table: code addresses named by the module that holds them, as the loader
// describes its modules, and the kernel's vDSO described without the loader the same way the
// loader describes it (a statically linked program has only that description).
#include "runtime/module_table.hpp"

#include <link.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct loader_record {
    const ElfW(Phdr) * headers = nullptr;
    std::uintptr_t base = 0;
    int header_count = 0;
    std::string name;
    bool found = false;
};

// The loader's record of the module whose program headers are at headers.
loader_record loader_record_of(const ElfW(Phdr) * headers) {
    loader_record r;
    r.headers = headers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* arg) {
            auto& r = *static_cast<loader_record*>(arg);
            if (info->dlpi_phdr != r.headers) return 0;
            r = {info->dlpi_phdr, info->dlpi_addr, info->dlpi_phnum,
                 info->dlpi_name != nullptr ? info->dlpi_name : "", true};
            return 1;
        },
        &r);
    return r;
}

// An address in the first executable part of a module.
std::uintptr_t code_in(const vex_loaded_module& m) {
    for (int i = 0; i < m.header_count; ++i)
        if (m.headers[i].p_type == PT_LOAD && (m.headers[i].p_flags & PF_X) != 0)
            return m.base + m.headers[i].p_vaddr + m.headers[i].p_memsz / 2;
    return 0;
}

TEST(ModuleTable, VdsoIsDescribedAsTheLoaderDescribesIt) {
    vex_loaded_module vdso{};
    if (!vex_describe_vdso(vdso)) GTEST_SKIP() << "the process has no vDSO";
    const loader_record r = loader_record_of(vdso.headers);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(vdso.base, r.base);
    EXPECT_EQ(vdso.header_count, r.header_count);
    EXPECT_EQ(std::string(vdso.name), r.name);
    EXPECT_NE(r.name, "");

    // This test program is linked dynamically: the table noted from the loader names the
    // vDSO's code the same way.
    vex_note_modules();
    const std::uintptr_t code = code_in(vdso);
    ASSERT_NE(code, 0u);
    EXPECT_TRUE(vex_is_code_address(code));
    ASSERT_NE(vex_module_path(code), nullptr);
    EXPECT_EQ(std::string(vex_module_path(code)), r.name);
}

// Every named module the loader lists (the shared libraries, the vDSO): an address in its
// code is code, named by the loader's name for it.
TEST(ModuleTable, CodeOfEachNamedModuleIsNamedAsTheLoaderNamesIt) {
    vex_note_modules();
    struct named_code {
        std::string name;
        std::uintptr_t code;
    };
    std::vector<named_code> modules;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* arg) {
            if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
            const std::uintptr_t code =
                code_in({info->dlpi_addr, info->dlpi_phdr, info->dlpi_phnum, info->dlpi_name});
            if (code != 0)
                static_cast<std::vector<named_code>*>(arg)->push_back({info->dlpi_name, code});
            return 0;
        },
        &modules);
    for (const named_code& m : modules) {
        EXPECT_TRUE(vex_is_code_address(m.code)) << m.name;
        const char* path = vex_module_path(m.code);
        ASSERT_NE(path, nullptr) << m.name;
        EXPECT_EQ(std::string(path), m.name);
    }
}

TEST(ModuleTable, DataIsNoCode) {
    vex_note_modules();
    int on_the_stack = 0;
    EXPECT_FALSE(vex_is_code_address(reinterpret_cast<std::uintptr_t>(&on_the_stack)));
    EXPECT_EQ(vex_module_path(reinterpret_cast<std::uintptr_t>(&on_the_stack)), nullptr);
}

} // namespace
