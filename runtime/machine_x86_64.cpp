// The x86-64 Linux target.
#include "runtime/machine.hpp"

#include <cfenv>
#include <cstring>
#include <xmmintrin.h>

#include "runtime/report_appender.hpp"

namespace {

static_assert(sizeof(_libc_fpstate) <= sizeof(vex_machine_extra_state::bytes));

constexpr unsigned mxcsr_exception_masks =
    0x1F80u; // invalid, denormal, zero, over, under, precision
constexpr unsigned mxcsr_flush_to_zero = 0x8000u;
constexpr unsigned mxcsr_denormals_are_zero = 0x0040u;

unsigned long ul(std::uintptr_t value) {
    return static_cast<unsigned long>(value);
}
unsigned long greg(const mcontext_t& m, int reg) {
    return static_cast<unsigned long>(m.gregs[reg]);
}

} // namespace

// The floating-point state lies outside ucontext_t, which only points at it: the copy
// carries its own and points there.
bool vex_machine_copy_state(ucontext_t& copy, vex_machine_extra_state& extra,
                            const ucontext_t& state) {
    std::memcpy(&copy, &state, sizeof state);
    const bool has_fpstate = state.uc_mcontext.fpregs != nullptr;
    if (has_fpstate) std::memcpy(extra.bytes, state.uc_mcontext.fpregs, sizeof(_libc_fpstate));
    copy.uc_mcontext.fpregs = has_fpstate ? reinterpret_cast<_libc_fpstate*>(extra.bytes) : nullptr;
    return has_fpstate;
}

std::uintptr_t vex_machine_pc(const ucontext_t& state) {
    return greg(state.uc_mcontext, REG_RIP);
}
std::uintptr_t vex_machine_sp(const ucontext_t& state) {
    return greg(state.uc_mcontext, REG_RSP);
}
std::uintptr_t vex_machine_fp(const ucontext_t& state) {
    return greg(state.uc_mcontext, REG_RBP);
}

// The register groups of the x86-64: 64-bit registers as 16 hexadecimal digits, 32-bit and
// smaller ones as 8.
void vex_machine_append_fault_state(vex_report_appender& out, const ucontext_t& state,
                                    bool has_fpstate) {
    const mcontext_t& m = state.uc_mcontext;
    out.append("Exception Context:  Processor Control and Status Registers.\n\n");
    out.append("RIP:     %016lX  RSP:     %016lX  RBP:     %016lX\n", greg(m, REG_RIP),
               greg(m, REG_RSP), greg(m, REG_RBP));
    out.append("EFLAGS:  %016lX  TRAPNO:  %016lX  ERR:     %016lX\n", greg(m, REG_EFL),
               greg(m, REG_TRAPNO), greg(m, REG_ERR));
    out.append("CR2:     %016lX\n\n", greg(m, REG_CR2));

    out.append("Exception Context:  Processor Integer Registers.\n\n");
    out.append("RAX:     %016lX  RBX:     %016lX  RCX:     %016lX\n", greg(m, REG_RAX),
               greg(m, REG_RBX), greg(m, REG_RCX));
    out.append("RDX:     %016lX  RSI:     %016lX  RDI:     %016lX\n", greg(m, REG_RDX),
               greg(m, REG_RSI), greg(m, REG_RDI));
    out.append("R8:      %016lX  R9:      %016lX  R10:     %016lX\n", greg(m, REG_R8),
               greg(m, REG_R9), greg(m, REG_R10));
    out.append("R11:     %016lX  R12:     %016lX  R13:     %016lX\n", greg(m, REG_R11),
               greg(m, REG_R12), greg(m, REG_R13));
    out.append("R14:     %016lX  R15:     %016lX\n\n", greg(m, REG_R14), greg(m, REG_R15));

    // CS, GS, FS and SS share one 64-bit slot, 16 bits each.
    unsigned long segments = greg(m, REG_CSGSFS);
    out.append("Exception Context:  Processor Segment Registers.\n\n");
    out.append("CS:      %08lX  GS:      %08lX  FS:      %08lX  SS:      %08lX\n\n",
               segments & 0xFFFF, (segments >> 16) & 0xFFFF, (segments >> 32) & 0xFFFF,
               (segments >> 48) & 0xFFFF);

    if (!has_fpstate || m.fpregs == nullptr) return;
    const _libc_fpstate& fp = *m.fpregs;
    out.append("Exception Context:  Floating Point Control and Status Registers.\n\n");
    out.append("FCW:     %08X  FSW:     %08X  FTW:     %08X  FOP:     %08X\n", fp.cwd, fp.swd,
               fp.ftw, fp.fop);
    out.append("FIP:     %016lX  FDP:     %016lX\n", ul(fp.rip), ul(fp.rdp));
    out.append("MXCSR:   %08X  MXMASK:  %08X\n\n", fp.mxcsr, fp.mxcr_mask);
    // Each x87 register as its 80 bits: the sign and exponent word, then the significand from
    // its most significant word down.
    out.append("Exception Context:  Floating Point RegisterArea.\n\n");
    for (int r = 0; r < 8; ++r) {
        const unsigned short* w = fp._st[r].significand;
        out.append("ST%d:     %04X%04X%04X%04X%04X\n", r, fp._st[r].exponent, w[3], w[2], w[1],
                   w[0]);
    }
    out.append("\n");
}

// Fixed on the x86-64: a constant rather than a query.
std::size_t vex_machine_page_size() {
    return 4096;
}

void vex_machine_mask_fp_traps() {
    // Masks every trap, in the SSE unit and the x87 unit alike.
    fedisableexcept(FE_ALL_EXCEPT);
    // Gradual underflow is part of the results: subnormal operands and results are kept.
    unsigned csr = _mm_getcsr();
    csr |= mxcsr_exception_masks;
    csr &= ~(mxcsr_flush_to_zero | mxcsr_denormals_are_zero);
    _mm_setcsr(csr);
}
