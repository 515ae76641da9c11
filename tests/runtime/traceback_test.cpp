// The traceback appended to a report buffer: layouts, where the walk starts, the limits of
// rows and room, and walks that fail or fault.
#include "runtime/traceback.hpp"

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/test_control.hpp"
#include "runtime/faults.hpp"
#include "runtime/machine.hpp"
#include "runtime/stack_walk.hpp"
#include "runtime_test_support.hpp"
#include "support/fault_dump_layout.hpp"
#include "support/traceback_text.hpp"

namespace {

constexpr std::size_t report_size = 16384;
const std::string prefix = "vexrtl: severe (59): list-directed I/O syntax error\r\n";
const std::string plain_heading =
    "Image              PC        Routine            Line        Source             \n";
const std::string verbose_heading = "\n\nTraceback symbolic or hex stack dump follows:\n\n";

std::string executable() {
    char path[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    return std::string(path, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string executable_name() {
    std::string path = executable();
    return path.substr(path.rfind('/') + 1);
}

// A report buffer as the reporter hands it over: zero-filled, the message at its start.
struct report {
    std::vector<char> bytes = std::vector<char>(report_size, '\0');
    explicit report(const std::string& text = prefix) {
        std::memcpy(bytes.data(), text.data(), text.size());
    }
    std::string text() const { return bytes.data(); }
};

std::vector<std::string> lines_of(const std::string& text) {
    return split_lines(text, "\n");
}

class scoped_env {
  public:
    scoped_env(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~scoped_env() { unsetenv(name_); }

  private:
    const char* name_;
};

class scoped_walker {
  public:
    explicit scoped_walker(vex_stack_walker w) { vex_set_stack_walker(w); }
    ~scoped_walker() { vex_set_stack_walker(nullptr); }
};

// The code addresses just before and just after the call of the traceback in trace_here.
// They are taken from the code itself: the optimiser may place the call anywhere in the
// helper, or call a specialised copy of it that lives at another address.
struct call_site {
    std::uintptr_t before = 0, after = 0;
};

[[gnu::noinline]] void note_return_address(std::uintptr_t& address) {
    address = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    asm volatile("" ::: "memory"); // a side effect: the call keeps its place among the others
}

[[gnu::noinline]] void trace_here(report& r, vex_fault_context* context = nullptr,
                                  call_site* site = nullptr) {
    std::uintptr_t before = 0, after = 0;
    note_return_address(before);
    vex_traceback(context, r.bytes.data(), r.bytes.size());
    note_return_address(after);
    if (site != nullptr) *site = {before, after};
    asm volatile("" ::: "memory"); // keeps the last call from becoming a tail call
}

std::uintptr_t row_pc(const std::string& row) {
    return static_cast<std::uintptr_t>(
        std::stoull(row.substr(19, row.find(' ', 19) - 19), nullptr, 16));
}

TEST(Traceback, PlainTableStartsAtTheReporter) {
    report r;
    call_site site;
    trace_here(r, nullptr, &site);
    const std::string text = r.text();
    ASSERT_EQ(text.substr(0, prefix.size() + plain_heading.size()), prefix + plain_heading);
    std::vector<std::string> rows = lines_of(text.substr(prefix.size() + plain_heading.size()));
    ASSERT_GE(rows.size(), 2u);
    for (const std::string& line : rows)
        EXPECT_TRUE(is_plain_row(line)) << "[" << line << "]";
    // The first row is the call of the traceback inside trace_here.
    const std::string name = executable_name();
    EXPECT_EQ(rows[0].substr(0, 17), (name + std::string(17, ' ')).substr(0, 17));
    const std::uintptr_t pc = row_pc(rows[0]);
    EXPECT_GT(pc, site.before);
    EXPECT_LT(pc, site.after);
}

[[gnu::noinline]] void trace_deep(report& r, int depth) {
    if (depth == 0) {
        trace_here(r);
        return;
    }
    trace_deep(r, depth - 1);
    asm volatile("" ::: "memory");
}

TEST(Traceback, PlainTableHasAtMostTwentyRows) {
    report r;
    trace_deep(r, 40);
    EXPECT_EQ(lines_of(r.text().substr(prefix.size() + plain_heading.size())).size(), 20u);
}

TEST(Traceback, VerboseBlocksWithoutFault) {
    scoped_env verbose("VEX_ENABLE_VERBOSE_STACK_TRACE", "yes");
    report r;
    trace_here(r);
    const std::string text = r.text();
    ASSERT_EQ(text.substr(0, prefix.size() + verbose_heading.size()), prefix + verbose_heading);
    EXPECT_EQ(text.find("Hex Dump"), std::string::npos);
    const std::string first =
        "\n\n--------- Frame # 0 ---------------------------------------\n\n"
        "Image:         " +
        executable() +
        "\nRoutine name:  Unknown\nSource file:   Unknown\n"
        "Line number:   Unknown\n\nInfo from StackFrame is:\n\nPC.Offset:      ";
    EXPECT_EQ(text.substr(prefix.size() + verbose_heading.size(), first.size()), first);
    EXPECT_NE(text.find("--------- Frame # 1 ----"), std::string::npos);
}

// The room rule: a frame block is appended only while the room left (the buffer's size
// less one, less the report's length) is at least 525 plus the lengths of its four texts.
// A whole block is longer than that (64-bit addresses, the mode names), so it is appended
// only when it fits whole: the block that fits exactly is the last one.
TEST(Traceback, VerboseStopsWhenTheNextBlockDoesNotFit) {
    scoped_env verbose("VEX_ENABLE_VERBOSE_STACK_TRACE", "1");
    report measure;
    trace_here(measure);
    const std::string all = measure.text();
    const std::size_t block0 = all.find("\n\n--------- Frame # 0");
    const std::size_t block1 = all.find("\n\n--------- Frame # 1");
    ASSERT_NE(block1, std::string::npos);
    const std::size_t block_length = block1 - block0;
    EXPECT_GT(block_length, 525 + executable().size() + 3 * std::strlen("Unknown"));

    for (std::size_t shortfall : {0, 1}) {
        const std::size_t length =
            report_size - 1 - verbose_heading.size() - block_length + shortfall;
        report r(std::string(length, 'x'));
        trace_here(r);
        const std::string text = r.text();
        EXPECT_EQ(text.substr(length, verbose_heading.size()), verbose_heading);
        if (shortfall == 0) {
            // The same block as in the measuring walk, up to its return address (the two
            // walks are called from different places).
            const std::string block = text.substr(length + verbose_heading.size());
            EXPECT_EQ(block.size(), block_length);
            EXPECT_EQ(block.substr(0, 21), "\n\n--------- Frame # 0");
            EXPECT_EQ(block.substr(block.size() - 3), "0\n\n");
        } else {
            EXPECT_EQ(text.size(), length + verbose_heading.size());
        }
    }
}

// Appending never goes past the buffer, however small: what fits is whole lines.
TEST(Traceback, AppendingStaysInsideTheBuffer) {
    for (const char* verbose : {"0", "1"}) {
        scoped_env mode("VEX_ENABLE_VERBOSE_STACK_TRACE", verbose);
        for (std::size_t size = 1; size <= 700; ++size) {
            std::vector<char> bytes(size + 64, '#');
            std::memset(bytes.data(), 0, size);
            const std::size_t start = size > 10 ? 10 : size - 1;
            std::memset(bytes.data(), 'm', start);
            vex_traceback(nullptr, bytes.data(), size);
            for (std::size_t i = size; i < bytes.size(); ++i)
                ASSERT_EQ(bytes[i], '#') << "size " << size << " verbose " << verbose;
            const std::size_t length = strnlen(bytes.data(), size);
            ASSERT_LT(length, size);
            std::string added(bytes.data() + start, length - start);
            if (!added.empty()) {
                EXPECT_EQ(added.back(), '\n') << "size " << size;
            }
        }
    }
}

int failing_walk(const vex_walk_start&, vex_frame*, int) {
    return 0;
}

TEST(Traceback, FailedWalkWritesOneLineFeedToStandardOutput) {
    scoped_walker walker(failing_walk);
    for (bool verbose : {false, true}) {
        scoped_env mode("VEX_ENABLE_VERBOSE_STACK_TRACE", verbose ? "y" : "n");
        report r;
        ::testing::internal::CaptureStdout();
        trace_here(r);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n");
        EXPECT_EQ(r.text(), prefix + (verbose ? verbose_heading : plain_heading));
    }
}

int faulting_walk(const vex_walk_start&, vex_frame* frames, int) {
    frames[0] = {0, 0};
    raise(SIGSEGV);
    return 1;
}

// A fault while walking ends the traceback, not the run; its closing text goes at the end
// of the report, or takes the last bytes of a full buffer.
[[noreturn]] void check_walk_fault() {
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    vex_install_fault_guard();
    scoped_walker walker(faulting_walk);
    const std::string closing = "\nStack trace terminated abnormally.\n";
    named_checks check;
    report r;
    trace_here(r);
    check(r.text() == prefix + plain_heading + closing, "the closing text follows the heading");
    report full(std::string(report_size - 10, 'x'));
    trace_here(full);
    const std::string text = full.text();
    check(text.size() == report_size - 1, "a full buffer stays full");
    check(text.ends_with(closing), "a full buffer ends with the closing text");
    check.report_and_exit();
}

TEST(TracebackDeathTest, FaultWhileWalkingEndsTheTraceback) {
    EXPECT_EQ(stderr_of_exit(check_walk_fault, 0), "");
}

// A report after a fault: the walk starts at the faulting instruction.
vex_fault_context signal_context;
report signal_report;

void record_and_trace(int, siginfo_t* info, void* state) {
    vex_record_fault(signal_context, *info, *static_cast<ucontext_t*>(state));
    trace_here(signal_report, &signal_context);
}

TEST(Traceback, FaultWalkStartsAtTheInterruptedInstruction) {
    scoped_env verbose("VEX_ENABLE_VERBOSE_STACK_TRACE", "T");
    struct sigaction action {
    }, saved{};
    action.sa_sigaction = record_and_trace;
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGUSR1, &action, &saved);
    raise(SIGUSR1);
    sigaction(SIGUSR1, &saved, nullptr);

    const auto rip = static_cast<unsigned long>(vex_machine_pc(signal_context.state));
    char rip_text[32], pc_offset[32];
    std::snprintf(rip_text, sizeof rip_text, "%016lX", rip);
    std::snprintf(pc_offset, sizeof pc_offset, "%08lX", rip); // at least 8 digits
    const std::string text = signal_report.text();
    ASSERT_EQ(text.substr(0, prefix.size()), prefix);
    std::size_t at = prefix.size();
    std::vector<std::string> parts = {
        "\nHex Dump Of Exception Record Context Information:\n\n"
        "Exception Context:  Processor Control and Status Registers.\n\n" +
            dump_pc_label + rip_text,
        "Exception Context:  Processor Integer Registers.\n\n"};
    if (dump_has_segment_registers)
        parts.push_back("Exception Context:  Processor Segment Registers.\n\n");
    parts.insert(parts.end(),
                 {"Exception Context:  Floating Point Control and Status Registers.\n\n",
                  "Exception Context:  Floating Point RegisterArea.\n\n", verbose_heading,
                  "--------- Frame # 0 ---", std::string("PC.Offset:      ") + pc_offset});
    for (const std::string& part : parts) {
        std::size_t next = text.find(part, at);
        ASSERT_NE(next, std::string::npos) << part << "\n" << text;
        at = next + part.size();
    }
    vex_clear_fault(signal_context);
    EXPECT_FALSE(signal_context.has_fault);
}

// A state the program captured itself (the debug fault) lies in no signal frame: the rows
// start at the captured instruction, then its callers.
TEST(Traceback, CapturedStateStartsAtTheCapturedInstruction) {
    vex_fault_context context;
    ucontext_t state;
    getcontext(&state);
    siginfo_t info{};
    vex_record_fault(context, info, state);
    report r;
    trace_here(r, &context);
    std::vector<std::string> rows = lines_of(r.text().substr(prefix.size() + plain_heading.size()));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(row_pc(rows[0]), vex_machine_pc(state));
}

} // namespace
