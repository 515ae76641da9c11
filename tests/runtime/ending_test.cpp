// The claim on the ending: the first claim wins, the thread that holds it may claim again,
// and whoever claims second writes nothing and waits for the first to end the run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "runtime/condition.hpp"
#include "runtime/ending.hpp"
#include "runtime_test_support.hpp"

namespace {

TEST(EndingClaim, FirstWinsTheHolderMayClaimAgainAnotherThreadLoses) {
    const std::string err = stderr_of_exit(
        [] {
            named_checks check;
            check(!vex_ending_claimed_elsewhere(), "nobody has claimed the ending at first");
            check(vex_claim_ending(5) == vex_claim::won, "the first claim wins");
            check(vex_claim_ending(6) == vex_claim::held, "the winner claims again: held");
            std::thread other([&check] {
                check(vex_claim_ending(7) == vex_claim::lost, "another thread's claim loses");
                check(vex_ending_claimed_elsewhere(), "another thread sees the claim elsewhere");
            });
            other.join();
            check.report_and_exit();
        },
        0);
    EXPECT_EQ(err, "");
}

// Another thread has begun the end (a console event, say) and ends the run a moment later
// with its own status.
void end_from_another_thread_after_a_moment(int status) {
    std::atomic<bool> claimed{false};
    std::thread([&claimed, status] {
        (void)vex_claim_ending(status);
        claimed.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        vex_terminate(status);
    }).detach();
    while (!claimed.load())
        std::this_thread::yield();
}

TEST(EndingClaim, AReportThatComesSecondIsNotWrittenAndTheFirstStatusStands) {
    struct second_ending {
        const char* name;
        void (*end)();
    } const cases[] = {
        {"severe report", [] { vex_fatal_unit(vex_severe(VEX_MSG_SYNTAX_ERROR), -4, "CONIN$"); }},
        {"report on a unit",
         [] {
             static marking_unit unit(-4, "CONIN$");
             vex_fatal_io(vex_post_action::release, vex_severe(VEX_MSG_READ_ERROR), unit);
         }},
        {"math report", [] { vex_fatal_math(2, "log: DOMAIN error"); }},
        {"terminate", [] { vex_terminate(9); }},
    };
    for (const second_ending& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err = stderr_of_exit(
            [&c] {
                end_from_another_thread_after_a_moment(2);
                c.end();
            },
            2);
        EXPECT_EQ(err, "");
    }
}

// With a test's exit door that comes back, the thread that ended the run finds the ending
// its own: a later wait leaves by the door again instead of waiting for nobody.
TEST(EndingClaim, WaitOnTheHoldingThreadLeavesByTheDoor) {
    stderr_of_exit(
        [] {
            (void)vex_claim_ending(42);
            vex_wait_for_end();
        },
        42);
}

} // namespace
