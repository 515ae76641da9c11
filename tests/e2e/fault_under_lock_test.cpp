// The fault path under the conditions that would hang or kill a handler that locks,
// allocates or trusts its own path: each run ends with the fault's report and status well
// within its time limit.
#include <string>

#include <gtest/gtest.h>

#include "support/run_program.hpp"

namespace {

const std::string line157 = "vexrtl: severe (157): Program Exception - access violation\r\r\n";
const std::string plain_heading =
    "Image              PC        Routine            Line        Source             \r\n";

program_result run_mode(const std::string& mode, std::map<std::string, std::string> env = {}) {
    return run_target_program(FAULT_UNDER_LOCK_BIN,
                              {.env = env, .args = {mode}, .timeout_seconds = 10});
}

// The allocator's lock is held by the faulting code: the report, its traceback in both
// layouts and the log copy are written without it. (In a static program the unwinder sorts
// its tables with malloc at its first walk, which would wait for that lock for good.)
TEST(FaultUnderLock, InsideMallocWithItsLockHeld) {
    program_result r = run_mode("malloc");
    if (r.exit_code() == 77) GTEST_SKIP() << "built with a sanitizer, whose allocator it keeps";
    EXPECT_EQ(r.err.substr(0, line157.size() + plain_heading.size()), line157 + plain_heading)
        << r.err;
    EXPECT_EQ(r.exit_code(), 157) << "status " << r.status;

    r = run_mode("malloc", {{"VEX_ENABLE_VERBOSE_STACK_TRACE", "1"},
                            {"VEX_DIAGNOSTIC_LOG_FILE", "/dev/null"}});
    EXPECT_EQ(r.err.substr(0, line157.size()), line157) << r.err;
    EXPECT_NE(r.err.find("--------- Frame # 0 ---"), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code(), 157) << "status " << r.status;
}

// Another thread holds the loader's lock for good: the traceback names modules without it.
TEST(FaultUnderLock, WhileAnotherThreadHoldsTheLoadersLock) {
    program_result r = run_mode("loader");
    EXPECT_EQ(r.err.substr(0, line157.size() + plain_heading.size()), line157 + plain_heading)
        << r.err;
    EXPECT_EQ(r.exit_code(), 157) << "status " << r.status;
}

// The handler's first look at the environment faults: the second fault writes the first
// one's line and ends the run with its status.
TEST(FaultUnderLock, SecondFaultWhileTheFirstIsReported) {
    if (built_with_thread_sanitizer())
        GTEST_SKIP() << "ThreadSanitizer's run-time reads the environment too and dies of the "
                        "fault itself";
    program_result r = run_mode("environ");
    EXPECT_EQ(r.err, line157);
    EXPECT_EQ(r.exit_code(), 157) << "status " << r.status;
}

// A fault at the end of the run, after the report: no second report, the first one's status.
TEST(FaultUnderLock, SecondFaultAfterTheReportAddsNothing) {
    if (built_with_thread_sanitizer())
        GTEST_SKIP() << "ThreadSanitizer ends the process itself on a fault raised inside a "
                        "signal handler";
    program_result r = run_mode("exit", {{"VEX_DISABLE_STACK_TRACE", "1"}});
    EXPECT_EQ(r.err, line157);
    EXPECT_EQ(r.exit_code(), 157) << "status " << r.status;
}

} // namespace
