// Console events at random moments of a scripted dialog, many times over: between
// statements, while a record waits in its write, while a read waits for its reply, during
// the pause and while the pause's command runs; one event or two different ones at once;
// and a terminal hung up at a question or at the pause.
// Every run must end with exactly one of the expected outcomes: the report of one of the
// events sent and that event's status, or (where the script lets the dialog finish before
// the signal) the normal end with nothing on standard error. Never a second report, a
// garbled one, another status or a hang.
//
// MICROSTRIP_STORM_RUNS sets the number of runs (default 300), MICROSTRIP_STORM_SEED the
// seed of the random choices (printed, so that a failing storm can be run again).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/live_program.hpp"
#include "support/run_program.hpp"

namespace {

struct console_event {
    int signo;
    const char* name;
    int exit_status; // -1: ended by SIGINT
};

const console_event console_events[] = {
    {SIGINT, "control-C", -1},
    {SIGQUIT, "control-BREAK", 1},
    {SIGHUP, "window-CLOSE", 2},
};

// The analysis dialog, one reply per question, and the prompt that comes before each.
const char* const replies[] = {"1\n", "4.4\n", "1.6\n", "3.0\n"};
const char* const prompts[] = {
    "An ANALYSIS problem (1) or a DESIGN problem (2)?\r\n\r\n",
    "Input the dielectric constant of the substrate\r\n\r\n",
    "Input the height of the substrate (Unit: mm)\r\n\r\n",
    "Input the width of the microstrip (Unit: mm)\r\n\r\n",
};
const std::string pause_prompt = "Vexlan Pause - Enter command<CR> or <CR> to continue.\n";

std::string replies_from(int first) {
    std::string text;
    for (int i = first; i < 4; ++i)
        text += replies[i];
    return text;
}

enum class moment {
    anywhere,       // the whole script typed at once, the signal after a random delay
    at_a_question,  // the signal while a read waits (or is about to), the rest typed after
    during_a_write, // the first record waits in its write to a full pipe
    at_the_pause,   // the signal while the pause waits, or while its command runs
    hang_up,        // on a terminal: the terminal hung up at a question or at the pause
};
const char* const moment_names[] = {"anywhere", "at a question", "during a write", "at the pause",
                                    "terminal hang-up"};
constexpr int moments_count = 5;

struct storm {
    std::mt19937 random;

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    void sleep_up_to(int microseconds) {
        std::this_thread::sleep_for(std::chrono::microseconds(below(microseconds + 1)));
    }
};

struct run_plan {
    moment when;
    std::vector<const console_event*> events; // one, or two different ones sent together
    bool normal_end_possible = false;
    std::string notes;
};

// The outcome of a run as a name for the figures; empty when it is not one the plan allows.
std::string outcome_of(const program_result& r, const run_plan& plan) {
    if (plan.normal_end_possible && r.err.empty() && r.exited() && r.exit_code() == 0)
        return "normal end (0)";
    for (const console_event* e : plan.events) {
        const std::string report =
            std::string("vexrtl: error (200): program aborting due to ") + e->name + " event\r\r\n";
        if (r.err != report) continue;
        if (e->exit_status < 0 && r.signal() == SIGINT) return std::string(e->name) + " (SIGINT)";
        if (e->exit_status >= 0 && r.exited() && r.exit_code() == e->exit_status)
            return std::string(e->name) + " (" + std::to_string(e->exit_status) + ")";
    }
    return "";
}

void send(live_program& p, const run_plan& plan) {
    for (const console_event* e : plan.events)
        p.send_signal(e->signo);
}

program_result run_once(storm& s, run_plan& plan) {
    switch (plan.when) {
    case moment::anywhere: {
        live_program p;
        p.wait_for_output(prompts[0]);
        const bool with_command = s.below(2) == 0;
        p.type(replies_from(0) + (with_command ? "echo command\n" : "") + "\n");
        s.sleep_up_to(4000);
        send(p, plan);
        p.close_input();
        plan.normal_end_possible = true;
        return p.finish();
    }
    case moment::at_a_question: {
        live_program p;
        const int question = s.below(4);
        std::string typed;
        for (int i = 0; i < question; ++i)
            typed += replies[i];
        p.type(typed);
        p.wait_for_output(prompts[question]);
        if (s.below(2) == 0) p.wait_until_blocked();
        send(p, plan);
        // The rest of the script right after the signal: the dialog may run on to its normal
        // end before the event is handled, and the event must still win.
        if (s.below(2) == 0) p.type(replies_from(question) + "\n");
        p.close_input();
        plan.notes = "question " + std::to_string(question);
        return p.finish();
    }
    case moment::during_a_write: {
        live_program p({.output_pipe_full = true});
        // Nothing to wait for on standard output: the menu's record waiting in its write is
        // the sign that the run-time has started.
        p.type(replies_from(0).substr(0, static_cast<std::size_t>(s.below(8))));
        p.wait_until_blocked();
        s.sleep_up_to(500);
        send(p, plan);
        p.close_input();
        return p.finish();
    }
    case moment::at_the_pause: {
        live_program p;
        p.type(replies_from(0));
        p.wait_for_output(pause_prompt);
        const bool during_command = s.below(2) == 0;
        if (during_command) {
            p.type("sleep 0.05\n");
            s.sleep_up_to(60000);
        } else {
            s.sleep_up_to(500);
        }
        send(p, plan);
        p.type("\n");
        p.close_input();
        plan.notes = during_command ? "during the command" : "during the pause's read";
        return p.finish();
    }
    case moment::hang_up: {
        // The hang-up ends the terminal's input and signals the run at once: the read that
        // ends with it gives way to the event.
        plan.events = {&console_events[2]};
        live_program p({.terminal = true});
        // The terminal shows the records with its own carriage returns: wait for the words.
        const char* const shown[] = {"(2)?", "dielectric constant", "height of the substrate",
                                     "width of the microstrip", "Vexlan Pause"};
        const int question = s.below(5); // 4: the pause
        p.wait_for_output(shown[0]);
        const std::size_t from = p.out().size();
        for (int i = 0; i < question; ++i)
            p.type(replies[i]);
        if (question > 0) p.wait_for_output(shown[question], from);
        s.sleep_up_to(2000);
        p.hang_up();
        plan.notes = question < 4 ? "question " + std::to_string(question) : "the pause";
        return p.finish();
    }
    }
    return {};
}

int storm_runs() {
    const char* text = std::getenv("MICROSTRIP_STORM_RUNS");
    const int runs = text != nullptr ? std::atoi(text) : 0;
    return runs > 0 ? runs : 300;
}

unsigned storm_seed() {
    const char* text = std::getenv("MICROSTRIP_STORM_SEED");
    return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10))
                           : std::random_device{}();
}

TEST(SignalStorm, EveryRunEndsWithExactlyOneExpectedOutcome) {
    if (under_emulator())
        GTEST_SKIP() << "the emulator keeps its own queue of the program's signals beside the "
                        "kernel's, so a signal sent at the end of a run can be left on a thread "
                        "that blocks it, unseen by the signal descriptor";
    const int runs = storm_runs();
    const unsigned seed = storm_seed();
    std::printf("signal storm: %d runs, seed %u\n", runs, seed);
    storm s{std::mt19937(seed)};

    std::map<std::string, int> outcomes;
    std::map<std::string, int> moments;
    int failures = 0;
    int done = 0;
    for (int run = 0; run < runs && failures < 5; ++run, ++done) {
        run_plan plan;
        plan.when = static_cast<moment>(s.below(moments_count));
        const int first = s.below(3);
        plan.events.push_back(&console_events[first]);
        if (s.below(4) == 0) plan.events.push_back(&console_events[(first + 1 + s.below(2)) % 3]);

        const program_result r = run_once(s, plan);
        const std::string outcome = outcome_of(r, plan);
        ++moments[moment_names[static_cast<int>(plan.when)]];
        if (plan.events.size() == 2) ++moments["(two events at once)"];
        if (!outcome.empty()) {
            ++outcomes[outcome];
            continue;
        }
        ++failures;
        std::string sent;
        for (const console_event* e : plan.events)
            sent += std::string(e->name) + " ";
        ADD_FAILURE() << "run " << run << " (" << moment_names[static_cast<int>(plan.when)]
                      << (plan.notes.empty() ? "" : ", " + plan.notes) << "), sent " << sent
                      << ": wait status " << r.status << " (exit " << r.exit_code() << ", signal "
                      << r.signal() << "), standard error:\n"
                      << testing::PrintToString(r.err);
    }

    std::string figures = std::to_string(done) + " runs;";
    for (const auto& [name, count] : moments)
        figures += " " + name + " " + std::to_string(count) + ",";
    figures += " outcomes:";
    for (const auto& [name, count] : outcomes)
        figures += " " + name + " " + std::to_string(count) + ",";
    figures.pop_back();
    std::printf("signal storm: %s\n", figures.c_str());
    RecordProperty("figures", figures);
}

} // namespace
