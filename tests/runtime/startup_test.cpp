// Start-up, the divide check, the floating-point environment and the end of a run.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <string>

#include "console/test_control.hpp"
#include "runtime/condition.hpp"
#include "runtime/ending.hpp"
#include "runtime/fault_context.hpp"
#include "runtime/fpenv.hpp"
#include "runtime/reporter.hpp"
#include "runtime/startup.hpp"
#include "runtime/unit.hpp"
#include "runtime_test_support.hpp"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

// The report ends its line with \r\n, and text mode puts another \r before the \n, so the bytes on
// standard error end in \r\r\n.
const std::string line201 =
    "vexrtl: severe (201): Pentium fdiv flaw detected, please update the processor\r\r\n";

TEST(DivideCheck, CorrectDividerLeavesNoResidue) {
    // A well-known operand pair that the flawed divider gets wrong. For 1.0 and 49.0 even a
    // correct divider leaves a rounding error: in double, 1.0 / 49.0 * 49.0 is 0.9999999999999999.
    EXPECT_EQ(vex_fdiv_residue(4195835.0, 3145727.0), 0.0);
    EXPECT_NE(vex_fdiv_residue(1.0, 49.0), 0.0); // the operands a test uses to fail the check
    EXPECT_EQ(vex_fdiv_check_residue(), 0.0);
}

// Switches are set inside each body because stderr_of_exit clears them just before calling it. The
// status 0xC9 is 201, the message number.
TEST(DivideCheck, FailureIsMessage201UnlessTheFlawedDividerIsAccepted) {
    std::string err = stderr_of_exit(
        [] {
            ::setenv("VEX_DISABLE_STACK_TRACE", "1", 1);
            vex_set_fdiv_operands_for_test(1.0, 49.0);
            // Must not return here: a return would end the child with status 250 and fail the
            // test.
            vex_check_fdiv();
        },
        0xC9);
    EXPECT_EQ(err, line201);

    err = stderr_of_exit(
        [] {
            ::setenv("VEX_RUN_FLAWED_PENTIUM", "1", 1);
            // The same failing operands as above, so only the switch can account for the silence.
            vex_set_fdiv_operands_for_test(1.0, 49.0);
            vex_check_fdiv();
            ::_exit(0);
        },
        0);
    EXPECT_EQ(err, "");

    err = stderr_of_exit( // the real operands pass
        [] {
            // The operands set in the earlier children died with them, so this child starts with
            // the defaults.
            vex_check_fdiv();
            ::_exit(0);
        },
        0);
    EXPECT_EQ(err, "");
}

TEST(ExitHandler, ClosesUnitsInOrderOnceAndPassesOverBusyOnes) {
    std::string err = stderr_of_exit(
        [] {
            static marking_unit first(-1, "CONOUT$");
            static marking_unit busy(-4, "CONIN$");
            static marking_unit last(5, "data.txt");
            // A unit held by a statement is passed over; were it closed, a third [close] would
            // show.
            busy.claim(vex_unit_holder::statement);
            vex_register_unit(first);
            vex_register_unit(busy);
            vex_register_unit(last);
            vex_register_unit(first); // registering twice keeps one entry
            vex_create_fault_context();
            vex_exit_handler();
            vex_exit_handler();
            // The handler also discards the fault context. The child reports that through its exit
            // status, since standard error must hold nothing but the marks.
            bool discarded = vex_current_fault_context() == nullptr;
            vex_terminate(discarded ? 0 : 1);
        },
        0);
    EXPECT_EQ(err, "[close][close]"); // a normal end writes nothing of its own
}

// The run asks for status 0, but the failed close turns it into 28. The second unit leaves no
// [close], so closing stops at the first failure.
TEST(ExitHandler, AFailedCloseIsMessage28AndEndsTheRunWithItsStatus) {
    std::string err = stderr_of_exit(
        [] {
            ::setenv("VEX_DISABLE_STACK_TRACE", "1", 1);
            static marking_unit failing(3, "out.dat");
            static marking_unit after(-4, "CONIN$");
            failing.close_succeeds = false;
            vex_register_unit(failing);
            vex_register_unit(after);
            vex_terminate(0);
        },
        28);
    // The report's own pass through the exit handler finds everything handled.
    EXPECT_EQ(err, "[close fails]vexrtl: severe (28): CLOSE error, unit 3, file out.dat\r\r\n");
}

TEST(ExitHandler, SevereReportClosesTheUnitsBeforeTheEnd) {
    std::string err = stderr_of_exit(
        [] {
            ::setenv("VEX_DISABLE_STACK_TRACE", "1", 1);
            static marking_unit unit(-1, "CONOUT$");
            vex_register_unit(unit);
            // Unit -4 only supplies the message's text; the registered unit, -1, is the one
            // closed. The mark comes after the message, so the report is written first.
            vex_fatal_unit(vex_severe(VEX_MSG_END_OF_FILE), -4, "CONIN$");
        },
        24);
    EXPECT_EQ(err,
              "vexrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\r\n[close]");
}

// The checks of the floating-point environment the run computes in.
void check_fp_environment(named_checks& check) {
    check(std::fegetround() == FE_TONEAREST, "rounding to nearest");
    check(fegetexcept() == 0, "every trap masked");
    check(std::fetestexcept(FE_ALL_EXCEPT) == 0, "no exception flag raised");
#if defined(__x86_64__)
    // SSE arithmetic has its own control register, so it is checked separately. The two tests run
    // opposite ways: the 0x8040 bits must be clear, the 0x1F80 mask bits must all be set.
    const unsigned csr = _mm_getcsr();
    check((csr & 0x8040u) == 0, "MXCSR neither flushes to zero nor takes subnormals as zero");
    check((csr & 0x1F80u) == 0x1F80u, "every MXCSR exception masked");
#endif
}

TEST(FloatingPointEnvironment, InitMasksEveryTrapKeepsSubnormalsAndClearsFlags) {
    const std::string err = stderr_of_exit(
        [] {
            // Start from a hostile environment: traps on, flush to zero, flags pending.
            std::fesetround(FE_UPWARD);
            feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
#if defined(__x86_64__)
            _mm_setcsr(_mm_getcsr() | 0x8040u);
#endif
            std::feraiseexcept(FE_INEXACT); // inexact is not trapped
            vex_init(0, nullptr);
            // A second call must leave the environment as the first one set it.
            vex_init(0, nullptr);
            named_checks check;
            check_fp_environment(check);
            check(vex_current_fault_context() != nullptr, "a fault context exists");
            check.report_and_exit();
        },
        0);
    EXPECT_EQ(err, "");
}

// The volatile operands keep the compiler from folding the arithmetic, so it runs under the
// environment vex_init set. A trap left on would kill the child with a signal instead of status 0.
template <typename Real>
void check_ieee_arithmetic(named_checks& check, const std::string& type) {
    volatile Real zero = 0;
    volatile Real one = 1;
    volatile Real big = std::numeric_limits<Real>::max();
    volatile Real tiny = std::numeric_limits<Real>::min();
    Real quotient = one / zero;
    check(std::isinf(quotient) && quotient > 0, type + ": 1/0 is +inf");
    Real negative = -one / zero;
    check(std::isinf(negative) && negative < 0, type + ": -1/0 is -inf");
    Real product = big * big;
    check(std::isinf(product), type + ": max*max is inf");
    Real invalid = zero / zero;
    check(std::isnan(invalid), type + ": 0/0 is nan");
    // For float, 2^-126 / 4 is 2^-128, which a subnormal holds exactly, so multiplying by 4
    // restores 2^-126. Flushing to zero would give 0 for both.
    Real subnormal = tiny / 4;
    check(subnormal > 0 && subnormal < tiny, type + ": min/4 is subnormal");
    Real back = subnormal * 4;
    check(back == tiny, type + ": (min/4)*4 is min");
}

TEST(FloatingPointEnvironment, ArithmeticAfterInitGivesIeeeValuesAndNoSignal) {
    const std::string err = stderr_of_exit(
        [] {
            vex_init(0, nullptr);
            // Stored into float on purpose: the single-precision rounding of the dialog.
            volatile float stored = static_cast<float>(1e300);
            named_checks check;
            check_ieee_arithmetic<double>(check, "double");
            check_ieee_arithmetic<float>(check, "float");
            check(std::isinf(stored), "1e300 stored into a float is inf");
            check.report_and_exit();
        },
        0);
    EXPECT_EQ(err, "");
}

// Runs in the test process itself, so the environment is saved first and put back at the end.
// EXPECT_EQ carries on after a failure; an ASSERT would return before the restore.
TEST(FloatingPointEnvironment, SettingTheEnvironmentInPlace) {
    std::fenv_t saved;
    std::fegetenv(&saved);
    // Leaves a flag pending, so that the clearing has something to clear.
    std::feraiseexcept(FE_DIVBYZERO);
    vex_clear_fp_flags();
    vex_set_fp_environment();
    named_checks check;
    check_fp_environment(check);
    EXPECT_EQ(check.failed(), "");
    std::fesetenv(&saved);
}

} // namespace
