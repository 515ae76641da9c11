// Whole reports, as they reach standard error, the VEXU0 file and the log, and how the run
// ends after them.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "console/test_control.hpp"
#include "runtime/condition.hpp"
#include "runtime/ending.hpp"
#include "runtime/fault_context.hpp"
#include "runtime/faults.hpp"
#include "runtime/reporter.hpp"
#include "runtime_test_support.hpp"

namespace {

// The expected text has CR CR LF at its end because text mode adds a CR to the message's own CR
// LF.
const std::string line59 =
    "vexrtl: severe (59): list-directed I/O syntax error, unit -4, file CONIN$\r\r\n";

// Does not return: the run ends with status 59, or with another status where a dump flag or the
// debug fault steps in. Call it only inside stderr_of_exit, otherwise it ends the test program
// itself.
void report59() {
    vex_fatal_unit(vex_severe(VEX_MSG_SYNTAX_ERROR), -4, "CONIN$");
}

TEST(SevereReport, ExactLineAndTheCodesLowBitsAsStatus) {
    std::string err = stderr_of_exit(
        [] {
            ::setenv("VEX_DISABLE_STACK_TRACE", "1", 1);
            vex_create_fault_context();
            report59();
        },
        59);
    EXPECT_EQ(err, line59);

    err = stderr_of_exit(
        [] {
            ::setenv("VEX_DISABLE_STACK_TRACE", "true", 1);
            vex_fatal_unit(vex_severe(VEX_MSG_END_OF_FILE), -4, "CONIN$");
        },
        24);
    EXPECT_EQ(err, "vexrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\r\n");
}

TEST(SevereReport, TracebackFollowsTheLineUnlessSwitchedOffOrWithoutContext) {
    // None of these values counts as true, so setting the variable to one of them leaves the
    // traceback on.
    for (const char* value : {"0", "no", ""}) {
        SCOPED_TRACE(value);
        std::string err = stderr_of_exit(
            [value] {
                ::setenv("VEX_DISABLE_STACK_TRACE", value, 1);
                vex_create_fault_context();
                report59();
            },
            59);
        // Only the report line and the heading are compared; the traceback's further content is
        // left open.
        EXPECT_EQ(err.substr(0, line59.size() + traceback_heading.size()),
                  line59 + traceback_heading);
    }
    std::string err = stderr_of_exit([] { report59(); }, 59); // no fault context
    EXPECT_EQ(err, line59);
}

TEST(SevereReport, UnknownCodeSaysMessageNotFound) {
    // The exit status keeps the low eight bits of the code: 999 & 0xFF is 231. The message still
    // shows the full 999, and its fallback text ends in a single CR LF, unlike the catalogue
    // lines.
    std::string err = stderr_of_exit([] { vex_fatal(vex_severe(999)); }, 999 & 0xFF);
    EXPECT_EQ(err, "vexrtl: severe (999): Message not found\r\n");
}

TEST(SevereReport, WithoutThe16KiBBufferNoTracebackAndWithoutAnyOnlyTheNumber) {
    std::string err = stderr_of_exit(
        [] {
            vex_create_fault_context();
            // With 1 the report line survives and just the traceback is lost, although a fault
            // context exists. With 2, in the next run, nothing but the digits 59 comes out,
            // without even a line end. The exit status is 59 both times.
            vex_fail_report_buffers_for_test(1);
            report59();
        },
        59);
    EXPECT_EQ(err, line59);
    err = stderr_of_exit(
        [] {
            vex_create_fault_context();
            vex_fail_report_buffers_for_test(2);
            report59();
        },
        59);
    EXPECT_EQ(err, "59");
}

// Values of another shape than the template's never reach it: the report is an internal
// check failure instead.
TEST(SevereReport, ValuesThatDoNotSuitTheTemplateAreAnInternalCheckFailure) {
    // The source line number that follows is left out of the comparison, so edits to reporter.cpp
    // do not break this test.
    const std::string head =
        "vexrtl: severe (8): internal consistency check failure, file reporter.cpp, line ";
    // Three mismatches: 0 gives a unit and file to a message that takes none, 1 leaves them out of
    // a message that needs them, and 2 gives a number to the message that takes an event name.
    // Each must end with status 8, the number of the check failure, and not with that of the
    // message asked for.
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        std::string err = stderr_of_exit(
            [which] {
                // A fatal entry ends with the status of the report written.
                if (which == 0) vex_fatal_unit(vex_severe(VEX_MSG_ACCESS_VIOLATION), -4, "CONIN$");
                if (which == 1) vex_fatal(vex_severe(VEX_MSG_SYNTAX_ERROR));
                // The reporter returns the number of the message it wrote.
                if (which == 2)
                    ::_exit(vex_report_exception(vex_condition(VEX_ERROR, VEX_MSG_ABORTING), 5));
            },
            8);
        EXPECT_EQ(err.substr(0, head.size()), head) << err;
    }
}

TEST(NonSevereReport, ReturnsWithoutTraceback) {
    std::string err = stderr_of_exit(
        [] {
            // The context is there so that the missing traceback is due to the severity: under a
            // context a severe report would have one.
            vex_create_fault_context();
            int number = vex_report_event(vex_condition(VEX_ERROR, VEX_MSG_ABORTING), "control-C");
            // Shows in the captured text that control came back after the report. The returned
            // number cannot be checked from outside the child, so it is turned into the exit
            // status.
            mark("[returned]");
            ::_exit(number == 200 ? 0 : 1);
        },
        0);
    EXPECT_EQ(err, "vexrtl: error (200): program aborting due to control-C event\r\r\n[returned]");
}

// The reporter only reports: the end of the run is its caller's (the fault handler goes on
// after a severe report while a fault is in progress).
TEST(SevereReport, ReturnsToItsCaller) {
    std::string err = stderr_of_exit(
        [] {
            ::setenv("VEX_DISABLE_STACK_TRACE", "1", 1);
            vex_create_fault_context();
            vex_current_fault_context()->fault_in_progress = true;
            // Unlike the vex_fatal entries, vex_report comes back even for a severe condition, so
            // the child has to leave by _exit with a status of its own.
            vex_report(vex_severe(VEX_MSG_ACCESS_VIOLATION));
            mark("[back in handler]");
            ::_exit(0);
        },
        0);
    EXPECT_EQ(err,
              "vexrtl: severe (157): Program Exception - access violation\r\r\n[back in handler]");
}

TEST(ErrorStream, Vexu0AppendsReportsToTheNamedFile) {
    std::string file = temp_path("vexu0");
    write_file(file, "earlier\n");
    std::string err = stderr_of_exit(
        [&file] {
            ::setenv("VEXU0", file.c_str(), 1);
            ::setenv("VEX_DISABLE_STACK_TRACE", "1", 1);
            // Both the system-error line and the severe report must follow VEXU0, which is why
            // standard error stays empty. The file's earlier line is kept, as reports are
            // appended.
            vex_report_os_error(EPIPE);
            report59();
        },
        59);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file(file), "earlier\nvexrtl: Broken pipe\r\r\n" + line59);
    ::unlink(file.c_str());
}

TEST(ErrorStream, AnUnopenableVexu0FileLeavesReportsOnStandardError) {
    std::string err = stderr_of_exit(
        [] {
            ::setenv("VEXU0", "/nonexistent-directory/err.txt", 1);
            // Two reports in one run: the failed open must not lose the first, nor keep the second
            // from standard error.
            vex_report_event(vex_condition(VEX_ERROR, VEX_MSG_ABORTING), "control-C");
            report59();
        },
        59);
    EXPECT_EQ(err, "vexrtl: error (200): program aborting due to control-C event\r\r\n" + line59);
}

TEST(ErrorStream, LogGetsACopyAndTheDisplaySwitchSilencesTheConsole) {
    std::string log = temp_path("log");
    write_file(log, "old\r\n");
    std::string err = stderr_of_exit(
        [&log] {
            ::setenv("VEX_DIAGNOSTIC_LOG_FILE", log.c_str(), 1);
            ::setenv("VEX_DISABLE_STACK_TRACE", "1", 1);
            report59();
        },
        59);
    EXPECT_EQ(err, line59);
    // The log is appended to, and standard error still gets the same line, since the display
    // switch is not set in this run.
    EXPECT_EQ(read_file(log), "old\r\n" + line59);

    ::unlink(log.c_str());
    err = stderr_of_exit(
        [&log] {
            ::setenv("VEX_DIAGNOSTIC_LOG_FILE", log.c_str(), 1);
            ::setenv("VEX_DISABLE_DIAGNOSTIC_DISPLAY", "TRUE", 1);
            ::setenv("VEX_DISABLE_STACK_TRACE", "1", 1);
            // A unit with a stored system error produces two lines, which take different ways:
            // "Broken pipe" goes to standard error in spite of the display switch, and the severe
            // line goes to the log alone. The log was removed before this run, so it is created
            // anew and holds nothing else.
            vex_unit unit;
            unit.number = -4;
            unit.file_name = "CONIN$";
            unit.os_error = EPIPE;
            vex_fatal_io(vex_post_action::release, vex_severe(VEX_MSG_READ_ERROR), unit);
        },
        39);
    // The system-error line is neither logged nor silenced.
    EXPECT_EQ(err, "vexrtl: Broken pipe\r\r\n");
    EXPECT_EQ(read_file(log), "vexrtl: severe (39): error during read, unit -4, file CONIN$\r\r\n");
    ::unlink(log.c_str());
}

TEST(ErrorStream, UnopenableLogIsSkipped) {
    std::string err = stderr_of_exit(
        [] {
            ::setenv("VEX_DIAGNOSTIC_LOG_FILE", "/nonexistent-directory/log.txt", 1);
            ::setenv("VEX_DISABLE_STACK_TRACE", "1", 1);
            // A log that cannot be opened changes neither the report on standard error nor the
            // exit status.
            report59();
        },
        59);
    EXPECT_EQ(err, line59);
}

TEST(AbnormalEnd, DumpFlagBeginningWithYEndsWithStatus3) {
    // A null flag is not set at all, which differs from an empty one: with "" and "Y" the empty
    // first flag is set, so it decides and the end is normal. The value "1" does not count here,
    // though it is true for the other switches; the flag has to begin with y or Y.
    struct Case {
        const char* vexl;
        const char* zarvex;
        bool abnormal;
    } cases[] = {
        {"Y", nullptr, true}, {"yes", nullptr, true}, {nullptr, "y", true},
        {"N", "Y", false}, // the first flag, once set, decides
        {"", "Y", false},     {"1", nullptr, false},  {nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.vexl ? c.vexl : "-") << "/" << (c.zarvex ? c.zarvex : "-"));
        std::string err = stderr_of_exit(
            [&c] {
                if (c.vexl) ::setenv("vexl_dump_flag", c.vexl, 1);
                if (c.zarvex) ::setenv("zarvex_dump_flag", c.zarvex, 1);
                report59();
            },
            c.abnormal ? 3 : 59);
        // The report is written in full either way. An abnormal end adds its own notice after it
        // and replaces status 59 with 3.
        EXPECT_EQ(err, c.abnormal ? line59 + "\r\nabnormal program termination\r\n" : line59);
    }
}

TEST(DebugFault, ReplacesTheSevereReportWhenTheHandlerCanTakeIt) {
    std::string err = stderr_of_exit(
        [] {
            ::setenv("VEX_GENERATE_DEBUG_EXCEPTION", "1", 1);
            ::setenv("VEX_DISABLE_STACK_TRACE", "1", 1);
            // The debug fault needs a handler to take it, so the guard and the context are set up
            // before the report. The fault's own report, 169, then stands in place of line59, and
            // its number becomes the exit status.
            vex_install_fault_guard();
            vex_create_fault_context();
            report59();
        },
        169);
    EXPECT_EQ(err, "vexrtl: severe (169): Program Exception - noncontinuable exception\r\r\n");

    err = stderr_of_exit( // no fault context: the report itself
        [] {
            ::setenv("VEX_GENERATE_DEBUG_EXCEPTION", "1", 1);
            report59();
        },
        59);
    EXPECT_EQ(err, line59);
}

// The switch alone changes nothing: without a debugger attached, the report and its status stay as
// they are.
TEST(DebuggerSwitch, WithoutADebuggerTheRunEndsAsUsual) {
    std::string err = stderr_of_exit(
        [] {
            ::setenv("VEX__IS_DEBUGGER_PRESENT", "1", 1);
            report59();
        },
        59);
    EXPECT_EQ(err, line59);
}

TEST(IoReport, PostActionRunsAfterTheSystemErrorLineAndBeforeTheReport) {
    struct Case {
        vex_post_action post_action;
        const char* mark;
    } cases[] = {
        {vex_post_action::none, ""},
        {vex_post_action::release, "[release]"},
        {vex_post_action::reset,
         "[reset]"}, // reset clears the name: the report keeps the one taken before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        std::string err = stderr_of_exit(
            [&c] {
                // The marks written by this unit show in the captured text when the post action
                // ran. One string thus pins the whole order: system error, action, report.
                marking_unit unit(-4, "CONIN$");
                unit.os_error = EPIPE;
                vex_fatal_io(c.post_action, vex_severe(VEX_MSG_READ_ERROR), unit);
            },
            39);
        EXPECT_EQ(err, std::string("vexrtl: Broken pipe\r\r\n") + c.mark +
                           "vexrtl: severe (39): error during read, unit -4, file CONIN$\r\r\n");
    }
}

// An info report returns, so one unit can be reported twice in the same run. The first call writes
// the stored EACCES line and sets os_error back to 0; the second finds nothing stored and writes
// its own line alone. Number 28 has no text in the catalogue, hence "Message not found".
TEST(IoReport, StoredSystemErrorIsWrittenOnceAndCleared) {
    std::string err = stderr_of_exit(
        [] {
            vex_unit unit;
            unit.number = 7;
            unit.os_error = EACCES;
            vex_report_io(vex_post_action::none, vex_condition(VEX_INFO, 28), unit);
            bool cleared = unit.os_error == 0;
            vex_report_io(vex_post_action::none, vex_condition(VEX_INFO, 28), unit);
            ::_exit(cleared ? 0 : 1);
        },
        0);
    EXPECT_EQ(err, "vexrtl: Permission denied\r\r\n"
                   "vexrtl: info (28): Message not found\r\n"
                   "vexrtl: info (28): Message not found\r\n");
}

TEST(IoReport, UnnamedUnitShowsQuotedUnknown) {
    std::string err = stderr_of_exit(
        [] {
            // The file name is left empty, and the report puts "Unknown" in its place, with quotes
            // that a real name such as CONIN$ does not get.
            vex_unit unit;
            unit.number = -1;
            vex_fatal_io(vex_post_action::none, vex_severe(VEX_MSG_WRITE_ERROR), unit);
        },
        38);
    EXPECT_EQ(err, "vexrtl: severe (38): error during write, unit -1, file \"Unknown\"\r\r\n");
}

// Cut at the end of the message area, the line keeps its line end: the traceback heading
// that follows starts on a line of its own.
TEST(IoReport, ALongFileNameIsCutNotOverrunAndKeepsTheLineEnd) {
    const std::string head = "vexrtl: severe (59): list-directed I/O syntax error, unit -4, file ";
    // The message area holds 395 characters. The text from "list-directed" up to the file name
    // takes 46 of them and the CR LF takes 2, which leaves 347 of the 1000 x's. The prefix
    // "vexrtl: severe (59): " is not counted, and the extra CR is added later by text mode. A
    // change to the message text changes the 46.
    const std::string line = head + std::string(395 - 46 - 2, 'x') + "\r\r\n";
    for (bool traceback : {false, true}) {
        std::string err = stderr_of_exit(
            [traceback] {
                if (traceback) vex_create_fault_context();
                vex_unit unit;
                unit.number = -4;
                unit.file_name = std::string(1000, 'x');
                vex_fatal_io(vex_post_action::none, vex_severe(VEX_MSG_SYNTAX_ERROR), unit);
            },
            59);
        if (!traceback) {
            EXPECT_EQ(err, line);
            continue;
        }
        EXPECT_EQ(err.substr(0, line.size() + traceback_heading.size()), line + traceback_heading);
    }
}

TEST(IoReport, UnknownPostActionIsAnInternalCheckFailure) {
    std::string err = stderr_of_exit(
        [] {
            marking_unit unit(-4, "CONIN$");
            // No enumerator used in these tests has the value 7. The failure replaces the
            // syntax-error report, and as the output must begin with the failure line, no mark of
            // a post action may come before it.
            vex_fatal_io(static_cast<vex_post_action>(7), vex_severe(VEX_MSG_SYNTAX_ERROR), unit);
        },
        8);
    const std::string head =
        "vexrtl: severe (8): internal consistency check failure, file reporter.cpp, line ";
    ASSERT_EQ(err.substr(0, head.size()), head);
    std::string line = err.substr(head.size());
    // At least one digit and the three characters of the line end; this also keeps the substr
    // below within the string.
    ASSERT_GE(line.size(), 4u);
    EXPECT_EQ(line.substr(line.size() - 3), "\r\r\n");
    // The first character that is not a digit must be the CR that starts the line end, so nothing
    // but the line number stands before it.
    EXPECT_EQ(line.find_first_not_of("0123456789"), line.size() - 3);
}

TEST(OsErrorLine, SystemTextOrTheNoTextLineWithoutLineEnd) {
    std::string err = stderr_of_exit(
        [] {
            vex_report_os_error(ENOENT);
            vex_report_os_error(123456);
            report59();
        },
        59);
    // The line for a number without system text has no line end, so the severe report goes on
    // directly behind 123456. Both calls return, which lets a single run show all three outputs.
    EXPECT_EQ(err, "vexrtl: No such file or directory\r\r\n"
                   "vexrtl: FormatMessage failed for sysmem message number 123456" +
                       line59);
}

} // namespace
