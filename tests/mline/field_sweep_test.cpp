// A field-solver sweep solves its points on several threads and writes what one thread
// writes, byte for byte; the progress bar goes only to a terminal.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"

namespace {

program_result run_mline(std::vector<std::string> args) {
    // Field sweeps take seconds, several times that under the sanitizers or an emulator: the
    // limit guards against a hang.
    return run_target_program(MLINE_BIN, {.args = std::move(args), .timeout_seconds = 600});
}

TEST(FieldSweep, ManyThreadsWriteWhatOneWrites) {
    for (const char* format : {"csv", "table"}) {
        const std::vector<std::string> base{"analyze", "--line",      "coupled-microstrip",
                                            "--er",    "4.2",         "--h",
                                            "0.1mm",   "--w",         "0.1mm:0.2mm:5",
                                            "--s",     "0.1mm,0.2mm", "--t",
                                            "35um",    "--f",         "1GHz,5GHz",
                                            "--metal", "copper",      "--solver",
                                            "field",   "--format",    format};
        std::vector<std::string> one = base, many = base;
        one.insert(one.end(), {"--threads", "1"});
        many.insert(many.end(), {"--threads", "6"});
        const program_result a = run_mline(one), b = run_mline(many);
        ASSERT_EQ(a.exit_code(), 0) << a.err;
        ASSERT_EQ(b.exit_code(), 0) << b.err;
        EXPECT_EQ(a.out, b.out) << format;
        // Standard error is a pipe here: no progress bar.
        EXPECT_EQ(a.err, "");
        EXPECT_EQ(b.err, "");
    }
}

// The field inputs sweep like the others: each point is solved with its own mask and etch,
// the rows keep the inputs' keys, and any thread count writes the same bytes.
TEST(FieldSweep, FieldInputsSweepAndManyThreadsWriteWhatOneWrites) {
    const std::vector<std::string> base{
        "analyze",       "--er",     "4.4",       "--h",       "0.2mm",   "--w",
        "0.35mm",        "--t",      "35um",      "--f",       "1GHz",    "--solver",
        "field",         "--mask-t", "10um,30um", "--mask-er", "3.2,3.8", "--etch-angle",
        "60deg:90deg:3", "--format", "csv"};
    std::vector<std::string> one = base, many = base;
    one.insert(one.end(), {"--threads", "1"});
    many.insert(many.end(), {"--threads", "6"});
    const program_result a = run_mline(one), b = run_mline(many);
    ASSERT_EQ(a.exit_code(), 0) << a.err;
    ASSERT_EQ(b.exit_code(), 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    // A header and 2 x 2 x 3 rows, each with its own values and impedance.
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = a.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(a.out.substr(at, end - at));
    ASSERT_EQ(lines.size(), 13u) << a.out;
    EXPECT_NE(lines[0].find("mask_t_m,mask_t_trace_m,mask_er,mask_tand,etch_angle_deg"),
              std::string::npos)
        << lines[0];
    std::set<std::string> rows(lines.begin() + 1, lines.end());
    EXPECT_EQ(rows.size(), 12u);
    // A thicker mask of higher permittivity lowers Z0: first row vs the last of the same etch.
    const auto z0 = [](const std::string& row) {
        std::size_t at = 0;
        for (int comma = 0; comma < 8; ++comma)
            at = row.find(',', at) + 1;
        return std::strtod(row.c_str() + at, nullptr);
    };
    EXPECT_GT(z0(lines[1]), z0(lines[10]));
}

// Rows that differ only in the metal (--rho, --rough) or the loss tangents (--tand,
// --mask-tand) share one solve of the cross-section, each taking its losses again; they are
// what a solve of each one alone gives, byte for byte, on any number of threads. A loss
// tangent of 0, or one equal to another medium's, changes the meshes: such rows get a
// solve of their own, still the same bytes.
TEST(FieldSweep, LossSweepsWriteWhatEachSolveAloneWrites) {
    const std::vector<std::string> base{
        "analyze",  "--solver", "field",     "--line", "coupled-microstrip",
        "--er",     "4.2",      "--h",       "0.2mm",  "--w",
        "0.15mm",   "--s",      "0.2mm",     "--t",    "35um",
        "--mask-t", "20um",     "--mask-er", "3.5",    "--format",
        "csv"};
    struct sweep {
        const char* option;
        std::vector<std::string> values;
    };
    const std::vector<std::pair<sweep, sweep>> cases{
        {{"--rho", {"1.7e-8", "3e-8"}}, {"--rough", {"0.5um", "1um"}}},
        {{"--tand", {"0", "0.01", "0.02"}}, {"--mask-tand", {"0.01", "0.03"}}},
    };
    auto joined = [](const std::vector<std::string>& v) {
        std::string out;
        for (const std::string& x : v)
            out += (out.empty() ? "" : ",") + x;
        return out;
    };
    for (const auto& [first, second] : cases) {
        std::string alone;
        for (const std::string& a : first.values)
            for (const std::string& b : second.values) {
                std::vector<std::string> args = base;
                args.insert(args.end(), {first.option, a, second.option, b, "--f", "1GHz,5GHz"});
                const program_result r = run_mline(args);
                ASSERT_EQ(r.exit_code(), 0) << r.err;
                alone += alone.empty() ? r.out : r.out.substr(r.out.find('\n') + 1);
            }
        for (const char* threads : {"1", "4"}) {
            std::vector<std::string> args = base;
            args.insert(args.end(),
                        {first.option, joined(first.values), second.option, joined(second.values),
                         "--f", "1GHz,5GHz", "--threads", threads});
            const program_result swept = run_mline(args);
            ASSERT_EQ(swept.exit_code(), 0) << swept.err;
            EXPECT_EQ(swept.out, alone) << first.option << ", " << threads << " threads";
        }
    }
}

// On a terminal an analysis foresees its time from its first solve and the number of
// cross-sections: the bar is drawn with the time left before the first row is done (it
// used to wait for the rows).
TEST(FieldSweep, ATerminalShowsTheTimeLeftBeforeTheFirstRow) {
    if (under_emulator())
        GTEST_SKIP() << "the program is started directly, not through the emulator";
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Standard error on the terminal, the rows to nowhere.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(MLINE_BIN, MLINE_BIN, "analyze", "--line", "stripline", "--er", "4", "--h", "0.2mm",
              "--w", "0.1mm:0.3mm:200", "--t", "35um", "--f", "1GHz,2GHz", "--solver", "field",
              "--threads", "1", "--format", "csv", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string shown;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(master, buf, sizeof buf);
        if (n > 0)
            shown.append(buf, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // EIO once the program has ended
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    const std::size_t first = shown.find('\r'), next = shown.find('\r', first + 1);
    ASSERT_NE(next, std::string::npos) << shown;
    const std::string bar = shown.substr(first + 1, next - first - 1);
    EXPECT_NE(bar.find("] 0/400 points, ~"), std::string::npos) << bar;
    EXPECT_NE(bar.find(" left"), std::string::npos) << bar;
}

// Every row of a field run carries the solver's error estimate, within the accuracy asked;
// a closed-form run has no such key.
TEST(FieldSweep, RowsCarryTheSolversErrorEstimate) {
    const std::vector<std::string> base{"analyze", "--er",           "4.4", "--h",  "0.2mm",
                                        "--w",     "0.35mm:0.4mm:2", "--t", "35um", "--f",
                                        "1GHz",    "--format",       "json"};
    for (const char* accuracy : {"1e-3", "1e-4"}) {
        std::vector<std::string> args = base;
        args.insert(args.end(), {"--solver", "field", "--accuracy", accuracy});
        const program_result r = run_mline(args);
        ASSERT_EQ(r.exit_code(), 0) << r.err;
        const std::string key = "\"field_error_estimate\":";
        int rows = 0;
        for (std::size_t at = r.out.find(key); at != std::string::npos;
             at = r.out.find(key, at + 1)) {
            const double e = std::strtod(r.out.c_str() + at + key.size(), nullptr);
            EXPECT_GT(e, 0) << accuracy;
            EXPECT_LE(e, std::strtod(accuracy, nullptr)) << accuracy;
            ++rows;
        }
        EXPECT_EQ(rows, 2) << r.out;
    }
    const program_result closed = run_mline(base);
    ASSERT_EQ(closed.exit_code(), 0) << closed.err;
    EXPECT_EQ(closed.out.find("field_error_estimate"), std::string::npos);
}

// With a wideband dielectric each frequency has a cross-section of its own, and each keeps
// the field inputs: a solder mask changes the S-parameters at every frequency.
TEST(FieldSweep, WidebandSparamsKeepTheFieldInputsAtEveryFrequency) {
    const std::vector<std::string> base{
        "sparams",         "--substrate", "fr4",  "--dielectric", "ds",     "--h",   "0.2mm", "--w",
        "0.35mm",          "--t",         "35um", "--metal",      "copper", "--len", "10cm",  "--f",
        "1GHz,5GHz,10GHz", "--solver",    "field"};
    std::vector<std::string> masked = base;
    masked.insert(masked.end(), {"--mask-t", "30um", "--mask-er", "3.5"});
    const program_result bare = run_mline(base), coated = run_mline(masked);
    ASSERT_EQ(bare.exit_code(), 0) << bare.err;
    ASSERT_EQ(coated.exit_code(), 0) << coated.err;
    auto data_lines = [](const std::string& text) {
        std::vector<std::string> lines;
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos;
             at = end + 1)
            if (text[at] != '!' && text[at] != '#') lines.push_back(text.substr(at, end - at));
        return lines;
    };
    const std::vector<std::string> a = data_lines(bare.out), b = data_lines(coated.out);
    ASSERT_EQ(a.size(), 3u) << bare.out;
    ASSERT_EQ(b.size(), 3u) << coated.out;
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NE(a[i], b[i]) << "frequency " << i << ": " << a[i];
}

} // namespace
