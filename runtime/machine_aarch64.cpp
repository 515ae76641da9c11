// The aarch64 Linux target.
#include "runtime/machine.hpp"

#include <asm/sigcontext.h>
#include <sys/auxv.h>

#include <cfenv>
#include <cstdint>
#include <cstring>

#include "runtime/report_appender.hpp"

namespace {

// FPCR: flush-to-zero mode.
constexpr std::uint64_t fpcr_flush_to_zero = 1u << 24;

unsigned long ul(std::uint64_t value) {
    return static_cast<unsigned long>(value);
}

// The floating-point and SIMD registers among the records the kernel stores after the
// integer registers, or nullptr when they are missing. Every record starts with its magic
// number and its size; a record of magic 0 ends the list.
const fpsimd_context* find_fpsimd(const mcontext_t& m) {
    const unsigned char* at = m.__reserved;
    const unsigned char* end = at + sizeof m.__reserved;
    while (static_cast<std::size_t>(end - at) >= sizeof(_aarch64_ctx)) {
        _aarch64_ctx head;
        std::memcpy(&head, at, sizeof head);
        if (head.magic == 0 || head.size < sizeof head ||
            head.size > static_cast<std::size_t>(end - at))
            return nullptr;
        if (head.magic == FPSIMD_MAGIC && head.size >= sizeof(fpsimd_context))
            return reinterpret_cast<const fpsimd_context*>(at);
        at += head.size;
    }
    return nullptr;
}

} // namespace

// ucontext_t holds the whole state, the floating-point registers included.
bool vex_machine_copy_state(ucontext_t& copy, vex_machine_extra_state&, const ucontext_t& state) {
    std::memcpy(&copy, &state, sizeof state);
    return find_fpsimd(copy.uc_mcontext) != nullptr;
}

std::uintptr_t vex_machine_pc(const ucontext_t& state) {
    return static_cast<std::uintptr_t>(state.uc_mcontext.pc);
}
std::uintptr_t vex_machine_sp(const ucontext_t& state) {
    return static_cast<std::uintptr_t>(state.uc_mcontext.sp);
}
std::uintptr_t vex_machine_fp(const ucontext_t& state) {
    return static_cast<std::uintptr_t>(state.uc_mcontext.regs[29]);
}

// The register groups of the aarch64: the 64-bit registers as 16 hexadecimal digits, the
// 32-bit floating-point status and control as 8, each 128-bit vector register as 32.
void vex_machine_append_fault_state(vex_report_appender& out, const ucontext_t& state,
                                    bool has_fpstate) {
    const mcontext_t& m = state.uc_mcontext;
    out.append("Exception Context:  Processor Control and Status Registers.\n\n");
    out.append("PC:      %016lX  SP:      %016lX  PSTATE:  %016lX\n", ul(m.pc), ul(m.sp),
               ul(m.pstate));
    out.append("FAR:     %016lX\n\n", ul(m.fault_address));

    out.append("Exception Context:  Processor Integer Registers.\n\n");
    for (int r = 0; r < 31; r += 3) {
        char labels[3][8];
        for (int i = 0; i < 3; ++i) {
            // "X0:" to "X30:", padded like the other labels.
            int n = r + i;
            char* p = labels[i];
            *p++ = 'X';
            if (n >= 10) *p++ = static_cast<char>('0' + n / 10);
            *p++ = static_cast<char>('0' + n % 10);
            *p++ = ':';
            *p = '\0';
        }
        if (r + 2 < 31)
            out.append("%-9s%016lX  %-9s%016lX  %-9s%016lX\n", labels[0], ul(m.regs[r]), labels[1],
                       ul(m.regs[r + 1]), labels[2], ul(m.regs[r + 2]));
        else
            out.append("%-9s%016lX\n", labels[0], ul(m.regs[r]));
    }
    out.append("\n");

    const fpsimd_context* fp = has_fpstate ? find_fpsimd(m) : nullptr;
    if (fp == nullptr) return;
    out.append("Exception Context:  Floating Point Control and Status Registers.\n\n");
    out.append("FPSR:    %08X  FPCR:    %08X\n\n", fp->fpsr, fp->fpcr);
    out.append("Exception Context:  Floating Point RegisterArea.\n\n");
    for (int r = 0; r < 32; ++r) {
        __uint128_t v;
        std::memcpy(&v, &fp->vregs[r], sizeof v);
        out.append(r < 10 ? "V%d:      %016lX%016lX\n" : "V%d:     %016lX%016lX\n", r,
                   ul(static_cast<std::uint64_t>(v >> 64)), ul(static_cast<std::uint64_t>(v)));
    }
    out.append("\n");
}

// 4, 16 or 64 KiB, as the kernel was built: the loader's note of it, read without a call to
// the kernel.
std::size_t vex_machine_page_size() {
    unsigned long size = getauxval(AT_PAGESZ);
    return size != 0 ? static_cast<std::size_t>(size) : 65536;
}

void vex_machine_mask_fp_traps() {
    fedisableexcept(FE_ALL_EXCEPT);
    // Gradual underflow is part of the results: subnormal operands and results are kept.
    std::uint64_t fpcr;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    fpcr &= ~fpcr_flush_to_zero;
    asm volatile("msr fpcr, %0" : : "r"(fpcr));
}
