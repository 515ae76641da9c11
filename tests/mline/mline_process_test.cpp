// The built program as a user runs it: the dialog's digits in classic mode, files written
// whole, plots that render.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace {

program_result mline(std::vector<std::string> args) {
    return run_target_program(MLINE_BIN, {.args = std::move(args)});
}

// The text of the dialog's field after the label on the line that starts with it.
std::string dialog_field(const std::string& out, const std::string& label) {
    const std::size_t at = out.find(label);
    if (at == std::string::npos) return "<no " + label + ">";
    std::size_t start = at + label.size();
    while (start < out.size() && out[start] == ' ')
        ++start;
    std::size_t end = start;
    while (end < out.size() && out[end] != ' ' && out[end] != '%' && out[end] != '\r')
        ++end;
    return out.substr(start, end - start);
}

// The value that the vertical view of one point shows for the quantity of the heading
// "name [unit]": the line is the name, the value, the unit and the meaning.
std::string view_value(const std::string& view, const std::string& heading) {
    const std::size_t open = heading.rfind(" [");
    const std::string name = heading.substr(0, open);
    const std::string unit = heading.substr(open + 2, heading.size() - open - 3);
    std::istringstream in(view);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + "  ", 0) != 0) continue;
        std::istringstream fields(line.substr(name.size()));
        std::string value, shown_unit;
        fields >> value >> shown_unit;
        if (shown_unit == unit) return value;
    }
    return "<no " + heading + ">";
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// The classic model prints the dialog's own fields for the same inputs, as the dialog
// itself prints them.
TEST(MlineClassic, AnalysisShowsTheDialogsDigits) {
    struct analysis_case {
        const char *er, *h_mm, *w_mm;
    };
    for (const analysis_case& c : {analysis_case{"4.4", "1.6", "3.0"},
                                   {"2.2", "0.787", "2.4"},
                                   {"9.8", "0.635", "0.6"},
                                   {"1", "1", "1"},
                                   {"4.4", "1.6", "1.6"},
                                   {"10", "1", "1"},
                                   {"2.2", "1", "100"},
                                   {"2.2", "1", "0.01"}}) {
        const program_result dialog = run_microstrip(
            {.input = std::string("1\n") + c.er + "\n" + c.h_mm + "\n" + c.w_mm + "\n\n"});
        const program_result tool =
            mline({"analyze", "--model", "classic", "--er", c.er, "--h", std::string(c.h_mm) + "mm",
                   "--w", std::string(c.w_mm) + "mm"});
        ASSERT_EQ(tool.exit_code(), 0) << tool.err;
        EXPECT_EQ(view_value(tool.out, "Z0 [ohm]"), dialog_field(dialog.out, "Zc is:"))
            << c.er << " " << c.h_mm << " " << c.w_mm;
    }
}

TEST(MlineClassic, SynthesisShowsTheDialogsDigits) {
    struct design_case {
        const char *er, *h_mm, *z0, *f_ghz, *phase_deg;
    };
    for (const design_case& c : {design_case{"4.4", "1.6", "50", "2.4", "90"},
                                 {"4.4", "1.6", "45", "5", "180"},
                                 {"2.2", "0.787", "50", "10", "360"},
                                 {"9.8", "0.635", "100", "1", "45"},
                                 {"4.4", "1.6", "20", "1", "90"},
                                 {"1", "1", "50", "1", "1"}}) {
        const program_result dialog =
            run_microstrip({.input = std::string("2\n") + c.er + "\n" + c.h_mm + "\n" + c.z0 +
                                     "\n1\n" + c.f_ghz + "\n" + c.phase_deg + "\n\n"});
        const program_result tool = mline({"synthesize", "--model", "classic", "--er", c.er, "--h",
                                           std::string(c.h_mm) + "mm", "--z0", c.z0, "--f",
                                           std::string(c.f_ghz) + "GHz", "--phase", c.phase_deg});
        ASSERT_EQ(tool.exit_code(), 0) << tool.err;
        const std::string what = std::string(c.er) + " " + c.h_mm + " " + c.z0;
        // Each table column against the dialog line that prints the same value.
        for (const auto& [heading, label] : {std::pair{"w [mm]", "Width of the MS Line is:"},
                                             {"Z0 error [%]", "Relative error is:"},
                                             {"len [mm]", "Length of the MS Line is:"},
                                             {"wavelength [mm]", "Wavelength of the MS Line is:"}})
            EXPECT_EQ(view_value(tool.out, heading), dialog_field(dialog.out, label))
                << what << ": " << label;
    }
}

TEST(MlineOutputFile, WrittenWholeOrNotAtAll) {
    const scratch_dir s("mline_run");
    const std::string out = s.path("line.csv");
    const std::vector<std::string> good = {"analyze",   "--er",     "4.4", "--h", "1.6mm", "--w",
                                           "1mm:3mm:3", "--format", "csv", "-o",  out};
    program_result r = mline(good);
    ASSERT_EQ(r.exit_code(), 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string first = slurp(out);
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 4);

    // Bad input leaves the existing file as it was, and no temporary file behind.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"analyze", "--er", "4.4", "--h", "1.6mm", "--w", "-1mm", "-o",
                                   out},
          {"analyze", "--line", "coupled-microstrip", "--er", "4.4", "--h", "1.6mm", "--w", "1mm",
           "-o", out}}) {
        r = mline(bad);
        EXPECT_EQ(r.exit_code(), 2);
        EXPECT_EQ(slurp(out), first);
        EXPECT_EQ(folder_entries(s.path()), std::vector<std::string>{"line.csv"});
    }
    // A target out of reach is a row without values: the file is replaced whole, with every
    // row, and the run ends with status 1.
    r = mline({"synthesize", "--er", "4.4", "--h", "1.6mm", "--z0", "40,5000", "--format", "csv",
               "-o", out});
    EXPECT_EQ(r.exit_code(), 1);
    const std::string second = slurp(out);
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 3) << second;
    EXPECT_NE(second.find("cannot be reached"), std::string::npos) << second;
    EXPECT_EQ(folder_entries(s.path()), std::vector<std::string>{"line.csv"});
    r = mline(
        {"analyze", "--er", "4.4", "--h", "1.6mm", "--w", "1mm", "-o", s.path("no/such.csv")});
    EXPECT_EQ(r.exit_code(), 1);
    EXPECT_NE(r.err.find("no/such.csv"), std::string::npos) << r.err;
}

// An interrupt (or a termination, a hang-up, USR1) while a long sweep is being written
// removes the temporary file: the target keeps its old contents.
TEST(MlineOutputFile, InterruptLeavesNoHalfWrittenFile) {
    const scratch_dir s("mline_run");
    const std::string out = s.path("big.csv");
    std::ofstream(out) << "old\n";
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::vector<std::string> args = {"analyze", "--er",     "4.4",
                                             "--h",     "1.6mm",    "--w",
                                             "3mm",     "--f",      "1e8Hz:1e10Hz:9000000",
                                             "--t",     "35um",     "--metal",
                                             "copper",  "--format", "csv",
                                             "-o",      out};
            std::vector<std::string> argv_text;
            if (std::string(MICROSTRIP_EMULATOR).empty()) {
                argv_text.push_back(MLINE_BIN);
            } else {
                argv_text = {MICROSTRIP_EMULATOR, MLINE_BIN};
            }
            argv_text.insert(argv_text.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& a : argv_text)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // Wait until the temporary file exists and has grown, then interrupt.
        for (int i = 0; i < 500; ++i) {
            ::usleep(10000);
            bool growing = false;
            for (const std::string& n : folder_entries(s.path())) {
                struct stat st {};
                if (n != "big.csv" && ::stat(s.path(n).c_str(), &st) == 0 && st.st_size > 0)
                    growing = true;
            }
            if (growing) break;
        }
        ::kill(child, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(slurp(out), "old\n");
        EXPECT_EQ(folder_entries(s.path()), std::vector<std::string>{"big.csv"});
    }
}

// A plot renders to a picture that is not blank (a blank picture compresses to far less).
TEST(MlinePlot, RendersToANonEmptyPicture) {
    const scratch_dir s("mline_run");
    const std::string svg = s.path("z0.svg");
    const std::string png = s.path("z0.png");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"analyze", "--er", "4.4", "--h", "1.6mm", "--w", "3mm", "--t",
                                   "35um", "--f", "0.1GHz:40GHz:60:log", "--plot", svg, "--y",
                                   "z0_ohm,z0_static_ohm"},
          {"synthesize", "--er", "4.4", "--h", "1.6mm", "--z0", "20:120:30", "--plot", svg, "--y",
           "w_m"}}) {
        const program_result r = mline(args);
        ASSERT_EQ(r.exit_code(), 0) << r.err;
        const std::string text = slurp(svg);
        EXPECT_NE(text.find("<polyline"), std::string::npos);
        EXPECT_NE(text.find("Z0"), std::string::npos);
        ASSERT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + svg + "'").c_str()), 0);
        const std::string picture = slurp(png);
        ASSERT_GT(picture.size(), 24u);
        EXPECT_EQ(picture.substr(1, 3), "PNG");
        // IHDR width and height: 900 by 540.
        auto be32 = [&](std::size_t at) {
            return (static_cast<unsigned>(static_cast<unsigned char>(picture[at])) << 24) |
                   (static_cast<unsigned>(static_cast<unsigned char>(picture[at + 1])) << 16) |
                   (static_cast<unsigned>(static_cast<unsigned char>(picture[at + 2])) << 8) |
                   static_cast<unsigned>(static_cast<unsigned char>(picture[at + 3]));
        };
        EXPECT_EQ(be32(16), 900u);
        EXPECT_EQ(be32(20), 540u);
        EXPECT_GT(picture.size(), 8000u);
    }
}

// A long CSV or JSON run is made on several threads: its rows, their order and its warnings
// are those of the same rows made in short runs one after the other.
TEST(MlineLongRun, RowsAndWarningsMatchShortRunsInOrder) {
    const std::vector<std::string> widths = {"3mm", "0.01mm", "1mm", "99mm"};
    for (const char* format : {"csv", "json"}) {
        auto args = [&](const std::string& w) {
            return std::vector<std::string>{"analyze",
                                            "--er",
                                            "4.4",
                                            "--h",
                                            "1.6mm",
                                            "--w",
                                            w,
                                            "--t",
                                            "35um",
                                            "--metal",
                                            "copper",
                                            "--f",
                                            "1e6Hz:5e10Hz:10000",
                                            "--format",
                                            format};
        };
        std::string joined_w;
        std::string expected_out, expected_err;
        for (const std::string& w : widths) {
            const program_result part = mline(args(w));
            ASSERT_EQ(part.exit_code(), 0) << part.err;
            // Each short run has its header line in CSV; the long run has one.
            std::string out = part.out;
            if (!expected_out.empty() && std::string(format) == "csv")
                out.erase(0, out.find('\n') + 1);
            expected_out += out;
            // Each warning kind once, in the order first met.
            std::istringstream lines(part.err);
            for (std::string line; std::getline(lines, line);)
                if (expected_err.find(line.substr(0, 60)) == std::string::npos)
                    expected_err += line + "\n";
            joined_w += (joined_w.empty() ? "" : ",") + w;
        }
        const program_result whole = mline(args(joined_w));
        ASSERT_EQ(whole.exit_code(), 0) << whole.err;
        EXPECT_TRUE(whole.out == expected_out) << format << ": the long run differs";
        EXPECT_EQ(whole.err, expected_err) << format;
    }
}

// Failed rows of a long run made on several threads: the same rows, errors and warnings, in
// the same order, as on one thread, and status 1.
TEST(MlineLongRun, FailedRowsMatchOneThread) {
    for (const char* format : {"csv", "json"}) {
        auto run = [&](const char* threads) {
            return mline({"synthesize", "--er", "4.4", "--h", "1.6mm", "--z0", "1ohm:1000ohm:40000",
                          "--format", format, "--threads", threads});
        };
        const program_result one = run("1");
        const program_result many = run("4");
        EXPECT_EQ(one.exit_code(), 1) << format;
        EXPECT_EQ(many.exit_code(), 1) << format;
        EXPECT_TRUE(one.out == many.out) << format << ": the rows differ";
        EXPECT_EQ(one.err, many.err) << format;
        EXPECT_NE(one.err.find("more rows failed"), std::string::npos) << one.err;
    }
}
