// The traceback appended to a severe report: a table of the active call frames, innermost
// first, or the verbose layout with one block per frame and the processor state of a fault.
#include "runtime/traceback.hpp"

#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "runtime/env.hpp"
#include "runtime/machine.hpp"
#include "runtime/module_table.hpp"
#include "runtime/report_appender.hpp"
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

struct traceback_job {
    vex_fault_context* context;
    vex_report_appender out;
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

bool append_verbose_frame(vex_report_appender& out, unsigned index, const char* image,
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

// The walk of a fault starts at the faulting instruction with the processor state's frame
// pointer; that of a report at the reporter, whose frame record the traceback's own record
// points to (reporter_fp).
void run_traceback(traceback_job& job, std::uintptr_t reporter_pc, std::uintptr_t reporter_fp) {
    vex_report_appender& out = job.out;
    const bool fault = has_fault(job);
    const std::uintptr_t anchor_pc = fault ? vex_machine_pc(job.context->state) : reporter_pc;
    const std::uintptr_t anchor_sp = fault ? vex_machine_sp(job.context->state) : 0;
    const vex_walk_start start =
        fault ? vex_walk_start{anchor_pc, vex_machine_fp(job.context->state), anchor_sp}
              : vex_walk_start{reporter_pc, *reinterpret_cast<const std::uintptr_t*>(reporter_fp),
                               reporter_fp};

    if (job.verbose) {
        if (fault) {
            out.append("\nHex Dump Of Exception Record Context Information:\n\n");
            vex_machine_append_fault_state(out, job.context->state, job.context->has_fpstate);
        }
        out.append("\n\nTraceback symbolic or hex stack dump follows:\n\n");
    } else {
        out.append("%-19.19s%-10.10s%-19.19s%-12.12s%-19.19s\n", "Image", "PC", "Routine", "Line",
                   "Source");
    }

    vex_frame frames[walk_capacity];
    const int count = vex_current_stack_walker()(start, frames, walk_capacity);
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

struct traceback_call {
    traceback_job* job;
    std::uintptr_t reporter_pc;
    std::uintptr_t reporter_fp;
};

void run_traceback_entry(void* arg) {
    auto* call = static_cast<traceback_call*>(arg);
    run_traceback(*call->job, call->reporter_pc, call->reporter_fp);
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
    traceback_call call{&job, reporter_pc,
                        reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0))};
    if (!vex_run_guarded(run_traceback_entry, &call)) append_abnormal_end(buffer, size);
}
