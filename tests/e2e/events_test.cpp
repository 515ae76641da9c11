// Console events end the run wherever the dialog stands: message 200 on standard error,
// then the end of the process by the interrupt (control-C) or with the event number.
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <string>

#include <gtest/gtest.h>

#include "runtime/ending.hpp"
#include "runtime/events.hpp"
#include "support/live_program.hpp"
#include "support/run_program.hpp"

namespace {

const std::string menu = "An ANALYSIS problem (1) or a DESIGN problem (2)?\r\n\r\n";
const std::string height_question = "Input the height of the substrate (Unit: mm)\r\n\r\n";
const std::string pause_prompt = "Vexlan Pause - Enter command<CR> or <CR> to continue.\n";

std::string aborting(const std::string& event) {
    return "vexrtl: error (200): program aborting due to " + event + " event\r\r\n";
}

struct event_case {
    const char* name;
    int signo;
    const char* event;
    int exit_status; // -1: ended by SIGINT
};

const event_case events[] = {
    {"control_C", SIGINT, "control-C", -1},
    {"control_BREAK", SIGQUIT, "control-BREAK", 1},
    {"window_CLOSE", SIGHUP, "window-CLOSE", 2},
};

// The places where a run waits for its user: typed replies that lead there, and the text
// that shows the program has arrived.
struct place {
    const char* name;
    const char* replies;
    const std::string* arrived;
};

const place places[] = {
    {"menu_question", "", &menu},
    {"later_question", "1\n4.4\n", &height_question},
    {"pause", "3\n", &pause_prompt},
};

void expect_event_outcome(const program_result& r, const event_case& e) {
    EXPECT_EQ(r.err, aborting(e.event));
    if (e.exit_status < 0) {
        EXPECT_EQ(r.signal(), SIGINT) << "status " << r.status;
    } else {
        EXPECT_TRUE(r.exited()) << "status " << r.status;
        EXPECT_EQ(r.exit_code(), e.exit_status);
    }
}

class ConsoleEvent : public ::testing::TestWithParam<std::tuple<event_case, place>> {};

// Through pipes, the event's signal sent with kill while the program waits.
TEST_P(ConsoleEvent, EndsTheRunWhereverItWaits) {
    const auto& [e, where] = GetParam();
    live_program p;
    p.type(where.replies);
    ASSERT_TRUE(p.wait_for_output(*where.arrived)) << p.out();
    ASSERT_TRUE(p.wait_until_blocked());
    const std::size_t shown = p.out().size();
    p.send_signal(e.signo);
    program_result r = p.finish();
    expect_event_outcome(r, e);
    EXPECT_EQ(r.out.substr(shown), "") << "nothing more is written after the event";
}

INSTANTIATE_TEST_SUITE_P(AllPlaces, ConsoleEvent,
                         ::testing::Combine(::testing::ValuesIn(events),
                                            ::testing::ValuesIn(places)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_at_" +
                                    std::get<1>(info.param).name;
                         });

// On a terminal, as a user meets them: the interrupt and quit characters typed, the terminal
// hung up. The terminal shows CR LF records with its own CR added to each line feed.
TEST(ConsoleEventOnTerminal, ControlCTypedAtTheMenu) {
    live_program p({.terminal = true});
    ASSERT_TRUE(p.wait_for_output("(2)?"));
    ASSERT_TRUE(p.wait_until_blocked());
    p.type("\x03");
    expect_event_outcome(p.finish(), events[0]);
}

TEST(ConsoleEventOnTerminal, ControlBreakTypedAtALaterQuestion) {
    live_program p({.terminal = true});
    ASSERT_TRUE(p.wait_for_output("(2)?"));
    p.type("2\n");
    ASSERT_TRUE(p.wait_for_output("dielectric constant"));
    ASSERT_TRUE(p.wait_until_blocked());
    p.type("\x1c");
    expect_event_outcome(p.finish(), events[1]);
}

TEST(ConsoleEventOnTerminal, HangUpAtTheMenu) {
    live_program p({.terminal = true});
    ASSERT_TRUE(p.wait_for_output("(2)?"));
    ASSERT_TRUE(p.wait_until_blocked());
    p.hang_up();
    expect_event_outcome(p.finish(), events[2]);
}

TEST(ConsoleEventOnTerminal, HangUpDuringThePause) {
    live_program p({.terminal = true});
    ASSERT_TRUE(p.wait_for_output("(2)?"));
    p.type("3\n");
    ASSERT_TRUE(p.wait_for_output("Vexlan Pause"));
    ASSERT_TRUE(p.wait_until_blocked());
    p.hang_up();
    expect_event_outcome(p.finish(), events[2]);
}

// A hang-up while a record waits in its write to the terminal (its output stopped by the
// stop character) fails that write as it signals the process: the event's report and status
// end the run, not a report of the failed write.
TEST(ConsoleEventOnTerminal, HangUpWhileARecordWaitsInItsWrite) {
    if (under_emulator())
        GTEST_SKIP() << "the kernel shows the emulator's requests, not the program's";
    live_program p({.terminal = true});
    ASSERT_TRUE(p.wait_for_output("(2)?"));
    ASSERT_TRUE(p.wait_until_blocked());
    p.type("\x13"); // control-S: the terminal holds back what is written to it
    p.type("1\n");
    ASSERT_TRUE(p.wait_until_writing());
    p.hang_up();
    expect_event_outcome(p.finish(), events[2]);
}

// The command the pause runs belongs to the terminal's foreground job as well: the typed
// interrupt reaches it and the program alike, and the run ends by the interrupt at once.
TEST(ConsoleEventOnTerminal, ControlCWhileThePauseRunsACommand) {
    live_program p({.terminal = true});
    ASSERT_TRUE(p.wait_for_output("(2)?"));
    p.type("3\n");
    ASSERT_TRUE(p.wait_for_output("Vexlan Pause"));
    const std::size_t from = p.out().size();
    p.type("echo command-started; sleep 5\n");
    ASSERT_TRUE(p.wait_for_output("command-started\r\n", from));
    p.type("\x03");
    expect_event_outcome(p.finish(), events[0]);
}

// Through pipes, the event sent to the program alone while its command still runs.
TEST(ConsoleEventDuringCommand, QuitWhileThePauseRunsACommand) {
    live_program p;
    p.type("3\n");
    ASSERT_TRUE(p.wait_for_output(pause_prompt));
    p.type("echo command-started; sleep 5\n");
    ASSERT_TRUE(p.wait_for_output("command-started\n"));
    ASSERT_TRUE(p.wait_until_blocked());
    p.send_signal(SIGQUIT);
    expect_event_outcome(p.finish(), events[1]);
}

// The command runs with no signal blocked, whatever the program set up for its own event
// thread, so that a user can interrupt it, and with the dispositions the run was started
// with: a signal ignored then stays ignored (under nohup the command survives the hang-up
// too), while the run's own ignoring of the write signals does not reach it.
TEST(ConsoleEventDuringCommand, CommandGetsTheSignalStateTheRunWasStartedWith) {
    if (under_emulator())
        GTEST_SKIP() << "the emulator handles every signal of the program it runs itself, so "
                        "no ignored disposition reaches a command";
    struct Case {
        std::vector<int> ignored;
        const char* sig_ign;
    } cases[] = {
        {{}, "SigIgn:\t0000000000000000\n"},
        {{SIGHUP}, "SigIgn:\t0000000000000001\n"},
        {{SIGINT, SIGQUIT, SIGPIPE}, "SigIgn:\t0000000000001006\n"},
        {{SIGXFSZ}, "SigIgn:\t0000000001000000\n"},
    };
    for (const Case& c : cases) {
        live_program p({.ignored_signals = c.ignored});
        p.type("3\n");
        ASSERT_TRUE(p.wait_for_output(pause_prompt));
        p.type("grep -E '^Sig(Blk|Ign)' /proc/self/status\n");
        ASSERT_TRUE(p.wait_for_output(pause_prompt, p.out().find(pause_prompt) + 1));
        p.type("\n");
        program_result r = p.finish();
        EXPECT_NE(r.out.find("SigBlk:\t0000000000000000\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.sig_ign), std::string::npos) << r.out;
        EXPECT_EQ(r.exit_code(), 0);
    }
}

// A run started with a signal ignored (in the background, under nohup) keeps ignoring it.
TEST(ConsoleEventIgnored, InheritedIgnoredHangUpDoesNotEndTheRun) {
    live_program p({.ignored_signals = {SIGHUP}});
    ASSERT_TRUE(p.wait_for_output(menu));
    ASSERT_TRUE(p.wait_until_blocked());
    p.send_signal(SIGHUP);
    p.type("3\n\n");
    program_result r = p.finish();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code(), 0);
}

// A read that ends because of a hang-up gives way to the event: the event's report and
// status, not the read's.
TEST(ConsoleEventYield, ReadEndedByAnEventWaitsForItsHandling) {
    if (under_emulator())
        GTEST_SKIP() << "the emulator hands a signal sent to the process to the event thread "
                        "later than the one yield of the processor this case allows";
    EXPECT_EXIT(
        {
            vex_start_console_events();
            kill(getpid(), SIGHUP);
            vex_yield_to_console_event(-1);
            std::_Exit(99);
        },
        ::testing::ExitedWithCode(2), "program aborting due to window-CLOSE event");
}

TEST(ConsoleEventYield, ReturnsWhenNoEventArrived) {
    EXPECT_EXIT(
        {
            vex_start_console_events();
            vex_yield_to_console_event(-1);
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

// The number of reports in what a run wrote to standard error: each begins a line with
// "vexrtl: " (the traceback's rows do not).
int reports_in(const std::string& err) {
    int reports = 0;
    for (std::size_t at = err.find("vexrtl: "); at != std::string::npos;
         at = err.find("vexrtl: ", at + 1))
        if (at == 0 || err[at - 1] == '\n') ++reports;
    return reports;
}

const std::string width_question = "Input the width of the microstrip (Unit: mm)\r\n\r\n";

// Control-C at the last question, with the last reply and the pause's empty line typed right
// after it: the dialog can reach its normal end before the event's report is written, and
// the event still wins. Repeated, since the normal end comes first only in some runs.
TEST(ConsoleEventAtTheEnd, ControlCWithTheLastReplyEndsAsControlC) {
    if (under_emulator())
        GTEST_SKIP() << "the emulator keeps its own queue of the program's signals beside the "
                        "kernel's, so a signal sent at the end of a run can be left on a thread "
                        "that blocks it, unseen by the signal descriptor";
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(run);
        live_program p;
        p.type("1\n4.4\n1.6\n");
        ASSERT_TRUE(p.wait_for_output(width_question));
        ASSERT_TRUE(p.wait_until_blocked());
        p.send_signal(SIGINT);
        p.type("3.0\n\n");
        program_result r = p.finish();
        expect_event_outcome(r, events[0]);
        if (HasFailure()) break;
    }
}

// Control-C sent to the dialog thread alone (the event thread never sees it) while the
// dialog waits at the last question: still pending when the dialog ends normally, it wins.
TEST(ConsoleEventAtTheEnd, ControlCPendingForTheDialogThreadEndsAsControlC) {
    if (under_emulator())
        GTEST_SKIP() << "the emulator keeps its own queue of the program's signals beside the "
                        "kernel's, so a signal sent at the end of a run can be left on a thread "
                        "that blocks it, unseen by the signal descriptor";
    live_program p;
    p.type("1\n4.4\n1.6\n");
    ASSERT_TRUE(p.wait_for_output(width_question));
    ASSERT_TRUE(p.wait_until_blocked());
    // The program's first thread runs the dialog; its id is the process's.
    ASSERT_EQ(syscall(SYS_tgkill, p.pid(), p.pid(), SIGINT), 0);
    p.type("3.0\n\n");
    program_result r = p.finish();
    expect_event_outcome(r, events[0]);
}

// A console event and a fault signal at the same moment: the first report claims the end of
// the run, the other is never written, and the status is the first one's.
TEST(ConsoleEventWithAFault, OnlyTheFirstReportIsWrittenAndItsStatusIsTheRunsStatus) {
    const std::string fault = "vexrtl: severe (157): Program Exception - access violation\r\r\n";
    for (const event_case& e : {events[0], events[2]}) {
        for (int run = 0; run < 20; ++run) {
            SCOPED_TRACE(std::string(e.name) + " run " + std::to_string(run));
            live_program p({.env = {{"VEX_DISABLE_STACK_TRACE", "1"}}});
            ASSERT_TRUE(p.wait_for_output(menu));
            ASSERT_TRUE(p.wait_until_blocked());
            if (run % 2 == 0) {
                p.send_signal(e.signo);
                p.send_signal(SIGSEGV);
            } else {
                p.send_signal(SIGSEGV);
                p.send_signal(e.signo);
            }
            program_result r = p.finish();
            EXPECT_EQ(reports_in(r.err), 1) << r.err;
            if (r.err == fault) {
                EXPECT_EQ(r.exit_code(), 157) << "status " << r.status;
            } else {
                expect_event_outcome(r, e);
            }
            if (HasFailure()) break;
        }
    }
}

// A number that is none of the three console events is left to the platform: the call
// returns, reports nothing and leaves the ending to whoever claims it next.
TEST(ConsoleEventNumbers, OtherEventsAreLeftToThePlatform) {
    EXPECT_EXIT(
        {
            for (int event : {-1, 3, 5, 6})
                vex_console_event(event);
            if (vex_claim_ending(0) != vex_claim::won) {
                const char text[] = "an event claimed the ending\n";
                (void)!write(STDERR_FILENO, text, sizeof text - 1);
            }
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
}

} // namespace
