// The traceback appended to a severe report: a table of the active call frames, innermost
// first, or the verbose layout with one block per frame and the processor state of a fault.
#include "runtime/traceback.hpp"

#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "runtime/env.hpp"
#include "runtime/stack_walk.hpp"

namespace {

// The program carries no tables that map addresses to routines, source files and lines.
constexpr const char* unknown = "Unknown";

// The plain table stops after this many rows.
constexpr int plain_row_limit = 20;
// Frames taken from one walk: the reporter's own frames come first, and the verbose layout
// fits about thirty blocks into a report buffer.
constexpr int walk_capacity = 128;
// Room a verbose frame block needs besides its four texts.
constexpr std::size_t verbose_block_room = 525;

constexpr char abnormal_end[] = "\nStack trace terminated abnormally.\n";

// Appends whole lines to the zero-terminated report in a buffer of fixed size: a line that
// does not fit is not appended at all, so nothing is ever written past the buffer.
struct report_appender {
    char* buffer;
    std::size_t size; // bytes, terminating zero included
    std::size_t length;

    std::size_t room() const { return size - 1 - length; }

    [[gnu::format(printf, 2, 3)]] bool append(const char* format, ...) {
        std::va_list args;
        va_start(args, format);
        int n = std::vsnprintf(buffer + length, room() + 1, format, args);
        va_end(args);
        if (n < 0 || static_cast<std::size_t>(n) > room()) {
            std::memset(buffer + length, 0, room() + 1);
            return false;
        }
        length += static_cast<std::size_t>(n);
        return true;
    }
};

struct traceback_job {
    vex_fault_context* context;
    report_appender out;
    bool verbose;
};

bool has_fault(const traceback_job& job) {
    return job.context != nullptr && job.context->has_fault;
}

// One row of the traceback: a frame's code address, its frame address, and its stack
// pointer (where the frame inside it began).
struct traceback_row {
    std::uintptr_t pc;
    std::uintptr_t frame;
    std::uintptr_t stack;
};

// The rows of a walk, from the frame whose code address is anchor_pc (the faulting
// instruction, or the reporter's call of the traceback) outwards. A walk that does not pass
// through that address starts at the first frame above the anchor's stack pointer, showing
// the anchor's address in place of that frame's own (a fault state the program captured
// itself lies in no signal frame). When no frame qualifies, a fault still shows its own
// instruction as the one row; a report shows the whole walk.
int select_rows(const vex_frame* frames, int count, std::uintptr_t anchor_pc,
                std::uintptr_t anchor_sp, bool fault, traceback_row* rows) {
    int first = -1;
    bool replace = false;
    for (int i = 0; i < count && first < 0; ++i)
        if (frames[i].pc == anchor_pc) first = i;
    for (int i = 0; i < count && first < 0 && anchor_sp != 0; ++i) {
        if (frames[i].cfa > anchor_sp) {
            first = i;
            replace = true;
        }
    }
    if (first < 0 && fault) {
        rows[0] = {anchor_pc, 0, anchor_sp};
        return 1;
    }
    if (first < 0) first = 0;
    int n = 0;
    for (int i = first; i < count; ++i, ++n) {
        const std::uintptr_t inner = i > 0 ? frames[i - 1].cfa : 0;
        rows[n] = {frames[i].pc, frames[i].cfa, inner};
    }
    if (replace) rows[0].pc = anchor_pc;
    // The faulting frame's stack pointer is the one the processor state recorded.
    if (fault) rows[0].stack = anchor_sp;
    return n;
}

const char* module_path_or_unknown(std::uintptr_t pc) {
    const char* path = vex_module_path(pc);
    return path != nullptr ? path : unknown;
}

const char* module_name_or_unknown(std::uintptr_t pc) {
    const char* path = vex_module_path(pc);
    return path != nullptr ? vex_file_name_of(path) : unknown;
}

unsigned long ul(std::uintptr_t value) {
    return static_cast<unsigned long>(value);
}
unsigned long greg(const mcontext_t& m, int reg) {
    return static_cast<unsigned long>(m.gregs[reg]);
}

// The processor state captured at the fault, in the register groups of the x86-64: 64-bit
// registers as 16 hexadecimal digits, 32-bit and smaller ones as 8.
void append_fault_state(report_appender& out, const vex_fault_context& context) {
    const mcontext_t& m = context.state.uc_mcontext;
    out.append("\nHex Dump Of Exception Record Context Information:\n\n");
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

    if (!context.has_fpstate) return;
    const _libc_fpstate& fp = context.fpstate;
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

bool append_verbose_frame(report_appender& out, unsigned index, const char* image,
                          std::uintptr_t pc, std::uintptr_t return_pc, std::uintptr_t frame,
                          std::uintptr_t stack) {
    const char* mode = "AddrModeFlat";
    return out.append("\n\n--------- Frame # %u ---------------------------------------\n"
                      "\n"
                      "Image:         %s\n"
                      "Routine name:  %s\n"
                      "Source file:   %s\n"
                      "Line number:   %s\n"
                      "\n"
                      "Info from StackFrame is:\n"
                      "\n"
                      "PC.Offset:      %08lX  PC.Segment:      %04X  PC.Mode:      %s\n"
                      "Return.Offset:  %08lX  Return.Segment:  %04X  Return.Mode:  %s\n"
                      "Frame.Offset:   %08lX  Frame.Segment:   %04X  Frame.Mode:   %s\n"
                      "Stack.Offset:   %08lX  Stack.Segment:   %04X  Stack.Mode:   %s\n"
                      "\n"
                      "Params[0]:      %08lX  Params[1]:   %08lX\n"
                      "Params[2]:      %08lX  Params[3]:   %08lX\n"
                      "\n",
                      index, image, unknown, unknown, unknown, ul(pc), 0u, mode, ul(return_pc), 0u,
                      mode, ul(frame), 0u, mode, ul(stack), 0u, mode, 0ul, 0ul, 0ul, 0ul);
}

// A walk that yields no frame at all: one line feed on standard output ends the traceback.
void note_failed_walk() {
    [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, "\n", 1);
}

void run_traceback(traceback_job& job, std::uintptr_t reporter_pc) {
    report_appender& out = job.out;
    const bool fault = has_fault(job);
    const mcontext_t* m = fault ? &job.context->state.uc_mcontext : nullptr;
    const std::uintptr_t anchor_pc = fault ? greg(*m, REG_RIP) : reporter_pc;
    const std::uintptr_t anchor_sp = fault ? greg(*m, REG_RSP) : 0;

    if (job.verbose) {
        if (fault) append_fault_state(out, *job.context);
        out.append("\n\nTraceback symbolic or hex stack dump follows:\n\n");
    } else {
        out.append("%-19.19s%-10.10s%-19.19s%-12.12s%-19.19s\n", "Image", "PC", "Routine", "Line",
                   "Source");
    }

    vex_frame frames[walk_capacity];
    const int count = vex_current_stack_walker()(frames, walk_capacity);
    if (count <= 0) {
        note_failed_walk();
        return;
    }
    traceback_row rows[walk_capacity];
    const int row_count = select_rows(frames, count, anchor_pc, anchor_sp, fault, rows);

    for (int r = 0; r < row_count; ++r) {
        const std::uintptr_t pc = rows[r].pc;
        if (!job.verbose) {
            if (r >= plain_row_limit) break;
            if (!out.append("%-17.17s  %8.8lX  %-17.17s  %10.10s  %s\n", module_name_or_unknown(pc),
                            ul(pc), unknown, unknown, unknown))
                break;
            continue;
        }
        const char* image = module_path_or_unknown(pc);
        if (out.room() < verbose_block_room + std::strlen(image) + 3 * std::strlen(unknown)) break;
        const std::uintptr_t return_pc = r + 1 < row_count ? rows[r + 1].pc : 0;
        if (!append_verbose_frame(out, static_cast<unsigned>(r), image, pc, return_pc,
                                  rows[r].frame, rows[r].stack))
            break;
    }
}

void run_traceback_entry(void* arg) {
    auto* job = static_cast<std::pair<traceback_job*, std::uintptr_t>*>(arg);
    run_traceback(*job->first, job->second);
}

// The closing text of a walk cut short by a fault; when it does not fit, it takes the end of
// the buffer so that it still closes the report.
void append_abnormal_end(char* buffer, std::size_t size) {
    const std::size_t text = sizeof abnormal_end - 1;
    std::size_t length = std::strlen(buffer);
    if (size - 1 - length < text) {
        if (size - 1 < text) return;
        length = size - 1 - text;
    }
    std::memcpy(buffer + length, abnormal_end, text + 1);
}

} // namespace

// The first row shows the reporter: the frame that called this function.
[[gnu::noinline]] void vex_traceback(vex_fault_context* context, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return;
    buffer[size - 1] = '\0';
    const auto reporter_pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    traceback_job job{context,
                      {buffer, size, std::strlen(buffer)},
                      vex_env_true("VEX_ENABLE_VERBOSE_STACK_TRACE")};
    std::pair<traceback_job*, std::uintptr_t> arg{&job, reporter_pc};
    if (!vex_run_guarded(run_traceback_entry, &arg)) append_abnormal_end(buffer, size);
}
