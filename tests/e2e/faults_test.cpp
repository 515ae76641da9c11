// Processor faults: the fault table, the reports of the built program for fault signals,
// and real faults raised in a child process with the fault guard installed.
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/fault_context.hpp"
#include "runtime/faults.hpp"
#include "support/fault_dump_layout.hpp"
#include "support/live_program.hpp"

namespace {

const std::string menu = "An ANALYSIS problem (1) or a DESIGN problem (2)?\r\n\r\n";
const std::string plain_heading =
    "Image              PC        Routine            Line        Source             \r\n";

std::string severe_line(int number, const std::string& text) {
    return "vexrtl: severe (" + std::to_string(number) + "): " + text + "\r\r\n";
}

// The fault table, with a stack region of [0x10000, 0x90000) and the stack pointer at
// 0x20000 where an address near it matters.
TEST(FaultTable, MessagesOfFaultSignals) {
    const vex_stack_region stack{0x10000, 0x90000};
    struct row {
        int signo, code;
        std::uintptr_t address;
        unsigned message;
    } rows[] = {
        {SIGSEGV, SEGV_MAPERR, 0, 157},
        {SIGSEGV, SEGV_ACCERR, 0xdead0000, 157},
        {SIGSEGV, SI_USER, 0x1fff8, 157},     // sent with kill: no faulting address
        {SIGSEGV, SI_KERNEL, 0x1fff8, 157},   // general protection: no faulting address
        {SIGSEGV, SEGV_MAPERR, 0x1fff8, 170}, // a push just below the stack pointer
        {SIGSEGV, SEGV_ACCERR, 0x10000, 170}, // lowest address of the region
        {SIGSEGV, SEGV_MAPERR, 0xffff, 157},  // below the region
        {SIGSEGV, SEGV_MAPERR, 0x80000, 157}, // in the region but far from the stack pointer
        {SIGBUS, BUS_ADRALN, 0, 158},
        {SIGBUS, SI_USER, 0, 158},
        {SIGTRAP, TRAP_BRKPT, 0, 159},
        {SIGTRAP, SI_KERNEL, 0, 159},
        {SIGILL, ILL_ILLOPN, 0, 168},
        {SIGFPE, FPE_INTDIV, 0, 164},
        {SIGFPE, FPE_INTOVF, 0, 165},
        {SIGFPE, FPE_FLTDIV, 0, 172},
        {SIGFPE, FPE_FLTINV, 0, 172},
        {SIGFPE, SI_USER, 0, 172},
        {SIGSYS, 1, 0, 172}, // a system call refused by a seccomp filter
    };
    for (const row& r : rows)
        EXPECT_EQ(vex_fault_message(r.signo, r.code, r.address, 0x20000, stack), r.message)
            << "signal " << r.signo << " code " << r.code << " address " << std::hex << r.address;
}

struct sent_fault {
    const char* name;
    int signo;
    int number;
    const char* text;
};

const sent_fault sent_faults[] = {
    {"SIGSEGV", SIGSEGV, 157, "Program Exception - access violation"},
    {"SIGBUS", SIGBUS, 158, "Program Exception - datatype misalignment"},
    {"SIGTRAP", SIGTRAP, 159, "Program Exception - breakpoint"},
    {"SIGILL", SIGILL, 168, "Program Exception - illegal instruction"},
    {"SIGFPE", SIGFPE, 172, "Program Exception - exception code = 0x8 (8)"},
    {"SIGSYS", SIGSYS, 172, "Program Exception - exception code = 0x1f (31)"},
};

// Runs the program to its menu question, waits until it reads, and sends it signo.
program_result fault_at_menu(int signo, const std::map<std::string, std::string>& env = {}) {
    live_program p({.env = env});
    EXPECT_TRUE(p.wait_for_output(menu));
    EXPECT_TRUE(p.wait_until_blocked());
    p.send_signal(signo);
    return p.finish();
}

class SentFault : public ::testing::TestWithParam<sent_fault> {};

// The report, its traceback starting at the interrupted instruction (the read in the C
// library), and the condition code's low 8 bits as exit status.
TEST_P(SentFault, ReportedWithPlainTraceback) {
    const sent_fault& f = GetParam();
    program_result r = fault_at_menu(f.signo);
    const std::string line = severe_line(f.number, f.text);
    ASSERT_EQ(r.err.substr(0, line.size() + plain_heading.size()), line + plain_heading) << r.err;
    const std::string first_row = r.err.substr(line.size() + plain_heading.size(), 19);
    // The read lives in the C library: its own module when the program is linked
    // dynamically, the program itself when it is linked statically.
    EXPECT_TRUE(first_row == "libc.so.6          " || first_row == "microstrip         ") << r.err;
    // The walk along frame records cannot pass ThreadSanitizer's interceptors, which keep none.
    if (!built_with_thread_sanitizer()) {
        EXPECT_NE(r.err.find("\r\nmicrostrip         "), std::string::npos) << r.err;
    }
    EXPECT_TRUE(r.exited());
    EXPECT_EQ(r.exit_code(), (0xC0000000 | f.number) & 0xFF);
}

TEST_P(SentFault, ReportedWithVerboseTraceback) {
    const sent_fault& f = GetParam();
    program_result r = fault_at_menu(f.signo, {{"VEX_ENABLE_VERBOSE_STACK_TRACE", "Y"}});
    const std::string expected_start = severe_line(f.number, f.text) +
                                       "\r\nHex Dump Of Exception Record Context Information:\r\n"
                                       "\r\nException Context:  Processor Control and Status "
                                       "Registers.\r\n\r\n" +
                                       dump_pc_label;
    ASSERT_EQ(r.err.substr(0, expected_start.size()), expected_start) << r.err;
    std::vector<const char*> titles = {"Exception Context:  Processor Integer Registers.\r\n\r\n"};
    if (dump_has_segment_registers)
        titles.push_back("Exception Context:  Processor Segment Registers.\r\n\r\n");
    for (const char* title : {"Exception Context:  Floating Point Control and Status "
                              "Registers.\r\n\r\n",
                              "Exception Context:  Floating Point RegisterArea.\r\n\r\n",
                              "\r\n\r\nTraceback symbolic or hex stack dump follows:\r\n\r\n",
                              "\r\n\r\n--------- Frame # 0 ------", "Image:         /"})
        titles.push_back(title);
    std::size_t at = 0;
    for (const char* title : titles) {
        std::size_t next = r.err.find(title, at);
        ASSERT_NE(next, std::string::npos) << title << "\n" << r.err;
        at = next;
    }
    const std::size_t line_end = r.err.find("\r\n", at);
    const std::string first_image = r.err.substr(at, line_end - at);
    EXPECT_TRUE(first_image.ends_with("/libc.so.6") || first_image.ends_with("/microstrip"))
        << "the first frame is the interrupted read: " << first_image;
    EXPECT_EQ(r.exit_code(), (0xC0000000 | f.number) & 0xFF);
}

INSTANTIATE_TEST_SUITE_P(EveryRow, SentFault, ::testing::ValuesIn(sent_faults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FaultSwitches, IgnoreExceptionsLeavesTheFaultToThePlatform) {
    program_result r = fault_at_menu(SIGSEGV, {{"VEX_IGNORE_EXCEPTIONS", "1"}});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.signal(), SIGSEGV) << "status " << r.status;
}

TEST(FaultSwitches, IgnoreExceptionsFalseValuesStillReport) {
    for (const char* value : {"0", "no", "false"}) {
        program_result r = fault_at_menu(SIGBUS, {{"VEX_IGNORE_EXCEPTIONS", value}});
        EXPECT_EQ(r.err.substr(0, 60),
                  severe_line(158, "Program Exception - datatype misalignment").substr(0, 60))
            << value;
        EXPECT_EQ(r.exit_code(), 158) << value;
    }
}

// With a debugger said to be present the report is written, and then the fault goes on to
// the platform, which ends the process by the signal.
TEST(FaultSwitches, DebuggerPresentReportsThenPassesTheFaultOn) {
    program_result r = fault_at_menu(
        SIGILL, {{"VEX__IS_DEBUGGER_PRESENT", "1"}, {"VEX_DISABLE_STACK_TRACE", "1"}});
    EXPECT_EQ(r.err, severe_line(168, "Program Exception - illegal instruction"));
    EXPECT_EQ(r.signal(), SIGILL) << "status " << r.status;
}

// The debug fault replaces a severe report and is itself reported as message 169.
TEST(FaultSwitches, DebugExceptionReplacesTheReportWith169) {
    live_program p({.env = {{"VEX_GENERATE_DEBUG_EXCEPTION", "y"}}});
    p.type("x\n");
    program_result r = p.finish();
    const std::string line = severe_line(169, "Program Exception - noncontinuable exception");
    ASSERT_EQ(r.err.substr(0, line.size() + plain_heading.size()), line + plain_heading) << r.err;
    EXPECT_EQ(r.err.find("(59)"), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code(), 169);
}

// With a debugger said to be present the debug fault, once reported, goes on to the
// platform: a non-continuable fault ends the process abnormally.
TEST(FaultSwitches, DebugExceptionWithDebuggerPresentEndsAbnormally) {
    live_program p({.env = {{"VEX_GENERATE_DEBUG_EXCEPTION", "y"},
                            {"VEX__IS_DEBUGGER_PRESENT", "y"},
                            {"VEX_DISABLE_STACK_TRACE", "y"}}});
    p.type("x\n");
    program_result r = p.finish();
    EXPECT_EQ(r.err, severe_line(169, "Program Exception - noncontinuable exception"));
    EXPECT_EQ(r.signal(), SIGABRT) << "status " << r.status;
}

// Declined like any other fault: nothing is reported, and the non-continuable fault ends
// the process abnormally.
TEST(FaultSwitches, DebugExceptionIsDeclinedWhenExceptionsAreIgnored) {
    live_program p(
        {.env = {{"VEX_GENERATE_DEBUG_EXCEPTION", "y"}, {"VEX_IGNORE_EXCEPTIONS", "y"}}});
    p.type("x\n");
    program_result r = p.finish();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.signal(), SIGABRT) << "status " << r.status;
}

TEST(FaultSwitches, DebugExceptionAfterAFaultIs169) {
    program_result r = fault_at_menu(
        SIGSEGV, {{"VEX_GENERATE_DEBUG_EXCEPTION", "1"}, {"VEX_DISABLE_STACK_TRACE", "1"}});
    EXPECT_EQ(r.err, severe_line(169, "Program Exception - noncontinuable exception"));
    EXPECT_EQ(r.exit_code(), 169);
}

// Real faults, raised in a death-test child with the fault guard installed as the program
// installs it.
void guard() {
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    vex_install_fault_guard();
    vex_create_fault_context();
}

// The faulting instructions themselves, so that the fault reaches the processor whatever
// the compiler and the sanitizers make of the equivalent C++.
void store_through_null() {
    int* volatile null_pointer = nullptr;
#if defined(__aarch64__)
    asm volatile("str wzr, [%0]" : : "r"(null_pointer) : "memory");
#else
    asm volatile("movl $1, (%0)" : : "r"(null_pointer) : "memory");
#endif
}

void call_null() {
    void (*volatile target)() = nullptr;
    target();
}

#if defined(__x86_64__)
int divide(int dividend, int divisor) {
    int high = dividend < 0 ? -1 : 0;
    asm volatile("idivl %2" : "+a"(dividend), "+d"(high) : "r"(divisor));
    return dividend;
}
#define SKIP_UNLESS_DIVISION_TRAPS()
#else
// The aarch64 divide instruction gives 0 for a zero divisor and INT_MIN for INT_MIN / -1;
// no fault reaches the program.
int divide(int, int) {
    return 0;
}
#define SKIP_UNLESS_DIVISION_TRAPS()                                                               \
    GTEST_SKIP() << "integer division raises no fault on this processor"
#endif

// An undefined instruction and a breakpoint instruction of this processor.
void illegal_instruction() {
#if defined(__aarch64__)
    asm volatile("udf #0");
#else
    __builtin_trap(); // ud2
#endif
}

void breakpoint_instruction() {
#if defined(__aarch64__)
    asm volatile("brk #0");
#else
    asm volatile("int3");
#endif
}

// Deep enough to overflow any stack the tests run with; the bound only keeps the compiler
// from seeing an endless recursion.
volatile int depth_limit = INT_MAX;

[[gnu::noinline]] int recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth >= depth_limit) return frame[0];
    return recurse(depth + 1) + frame[0];
}

TEST(RealFaultDeathTest, AccessViolation) {
    EXPECT_EXIT(
        {
            guard();
            store_through_null();
        },
        ::testing::ExitedWithCode(157),
        "vexrtl: severe \\(157\\): Program Exception - access violation");
}

TEST(RealFaultDeathTest, StackOverflow) {
    EXPECT_EXIT(
        {
            guard();
            std::exit(recurse(0));
        },
        ::testing::ExitedWithCode(170),
        "vexrtl: severe \\(170\\): Program Exception - stack overflow");
}

TEST(RealFaultDeathTest, IntegerDivideByZero) {
    SKIP_UNLESS_DIVISION_TRAPS();
    EXPECT_EXIT(
        {
            guard();
            std::exit(divide(100, 0));
        },
        ::testing::ExitedWithCode(164), "\\(164\\): Program Exception - integer divide by zero");
}

TEST(RealFaultDeathTest, IntegerDivideOverflowIsADivideFault) {
    SKIP_UNLESS_DIVISION_TRAPS();
    EXPECT_EXIT(
        {
            guard();
            std::exit(divide(INT_MIN, -1));
        },
        ::testing::ExitedWithCode(164), "\\(164\\): Program Exception - integer divide by zero");
}

// The x86-64 raises no integer-overflow trap of its own; the kernel's description of one is
// queued to the process itself.
TEST(RealFaultDeathTest, IntegerOverflow) {
    EXPECT_EXIT(
        {
            guard();
            siginfo_t info{};
            info.si_signo = SIGFPE;
            info.si_code = FPE_INTOVF;
            syscall(SYS_rt_sigqueueinfo, getpid(), SIGFPE, &info);
            std::exit(0);
        },
        ::testing::ExitedWithCode(165), "\\(165\\): Program Exception - integer overflow");
}

TEST(RealFaultDeathTest, IllegalInstruction) {
    EXPECT_EXIT(
        {
            guard();
            illegal_instruction();
        },
        ::testing::ExitedWithCode(168), "\\(168\\): Program Exception - illegal instruction");
}

TEST(RealFaultDeathTest, Breakpoint) {
    EXPECT_EXIT(
        {
            guard();
            breakpoint_instruction();
            std::exit(0);
        },
        ::testing::ExitedWithCode(159), "\\(159\\): Program Exception - breakpoint");
}

// The first traceback row of a real fault is the faulting instruction, in the test program.
TEST(RealFaultDeathTest, TracebackStartsAtTheFaultingInstruction) {
    std::string program = ::testing::internal::GetArgvs()[0];
    program = program.substr(program.rfind('/') + 1);
    EXPECT_EXIT(
        {
            guard();
            store_through_null();
        },
        ::testing::ExitedWithCode(157),
        "access violation\r\r\nImage +PC +Routine +Line +Source +\r\n" + program.substr(0, 17));
}

// A jump to address 0 shows that address in the first row. On x86-64 it leaves no frame
// to walk from, so that row is the only one; on aarch64 the link register still holds the
// caller's return address, and the walk goes on from the caller.
#if defined(__aarch64__)
const std::string rows_after_address_zero = "";
#else
const std::string rows_after_address_zero = "$";
#endif

TEST(RealFaultDeathTest, JumpToAddressZeroShowsThatAddress) {
    EXPECT_EXIT(
        {
            guard();
            call_null();
        },
        ::testing::ExitedWithCode(157),
        "access violation\r\r\nImage +PC +Routine +Line +Source +\r\n"
        "Unknown            00000000  Unknown               Unknown  Unknown\r\n" +
            rows_after_address_zero);
}

TEST(RealFaultDeathTest, NoncontinuableFault) {
    EXPECT_EXIT(
        {
            guard();
            vex_raise_noncontinuable();
        },
        ::testing::ExitedWithCode(169), "\\(169\\): Program Exception - noncontinuable exception");
}

} // namespace
