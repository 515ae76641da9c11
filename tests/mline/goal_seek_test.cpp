// synthesize --solve NAME: the solved input, given back to analyze, gives the target to the
// printed residual. One case for each class of input (a width, a gap, a height, the
// permittivity, a thickness, the mask's thickness) and each target (z0, zdiff, zcommon,
// z-even with z-odd, coupling, eeff, delay), on the closed forms and a few on the field
// solver; the two runs are separate processes, so that the input goes through its text.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/inputs/field_inputs.hpp"
#include "engine/synthesis_goals.hpp"
#include "support/run_program.hpp"

namespace {

using words = std::vector<std::string>;

// One goal of a synthesis, with the two places where it is checked: residual names a column of the
// synthesize output, key the column of the analyze output that must land on si. The value goes to
// the program as text, while si is worked out here by hand, so the program's unit parsing is
// tested too.
struct target {
    std::string option, value; // as typed: "--delay", "165ps/in"
    double si;                 // the target in the key's unit
    std::string key, residual; // the analysed key and the residual's
};

// One case of the table. The names in solved and columns run in parallel: solved[i] is the option
// without its dashes and columns[i] the CSV column that holds its answer, such as "mask-t" and
// "mask_t_m". A name in solved must not also have a value in line.
struct round_trip {
    const char* what;
    words line;                       // the cross-section's options but the solved ones
    std::vector<std::string> solved;  // the names solved
    std::vector<std::string> columns; // their keys
    std::vector<target> targets;
    bool field = false;
};

// The cells of the one data row of a CSV run, by key.
std::string cell(const std::string& csv, const std::string& key) {
    // Splits at every comma without regard to quotes, so the columns up to the one asked for must
    // hold no quoted commas.
    std::istringstream in(csv);
    std::string header, row;
    std::getline(in, header);
    std::getline(in, row);
    // Each loop below adds an empty string before it reads, so both vectors end with one extra
    // empty entry from the read that fails. It is harmless: an absent key still gives "", as does
    // a row shorter than its header.
    std::vector<std::string> keys, cells;
    for (std::istringstream h(header); std::getline(h, keys.emplace_back(), ',');) {}
    for (std::istringstream r(row); std::getline(r, cells.emplace_back(), ',');) {}
    for (std::size_t i = 0; i < keys.size() && i < cells.size(); ++i)
        if (keys[i] == key) return cells[i];
    return "";
}

program_result run_mline(const words& args) {
    return run_target_program(MLINE_BIN, {.args = args});
}

// Both lists must stay above the table: its lambdas copy them while the table is initialized, and
// objects at namespace scope in one file are initialized in the order of their definitions. This
// one has no --h, so that a case can either give the height or solve it.
const words pair_ms = {"--line", "coupled-microstrip", "--er", "4.4", "--t", "35um"};
const words pair_sl = {"--line", "coupled-stripline", "--er", "3.6", "--h", "0.25mm", "--t",
                       "17um"};

// The si values are in the unit of the analysed column, whatever unit was typed: 165ps/in is
// 165e-12 s over 0.0254 m, about 6.496e-9 s/m.
const round_trip cases[] = {
    {"width for Z0",
     {"--er", "4.4", "--h", "0.2mm", "--t", "35um"},
     {"w"},
     {"w_m"},
     {{"--z0", "50", 50, "z0_ohm", "z0_error_ohm"}}},
    {"gap for Zdiff",
     {"--line", "coupled-microstrip", "--er", "4.4", "--h", "0.2mm", "--w", "0.3mm"},
     {"s"},
     {"s_m"},
     {{"--zdiff", "95", 95, "z_diff_ohm", "z_diff_error_ohm"}}},
    {"height for Zcommon",
     [] {
         words w = pair_ms;
         for (const char* x : {"--w", "0.3mm", "--s", "0.2mm"})
             w.push_back(x);
         return w;
     }(),
     {"h"},
     {"h_m"},
     {{"--zcommon", "30", 30, "z_common_ohm", "z_common_error_ohm"}}},
    {"permittivity for eeff",
     {"--h", "0.5mm", "--w", "0.9mm"},
     {"er"},
     {"er"},
     {{"--eeff", "2.9", 2.9, "eeff", "eeff_error"}}},
    {"permittivity for a delay per inch",
     {"--h", "0.5mm", "--w", "0.9mm"},
     {"er"},
     {"er"},
     {{"--delay", "165ps/in", 165e-12 / 0.0254, "delay_s_per_m", "delay_error_s_per_m"}}},
    {"thickness for Z0 of a stripline",
     {"--line", "stripline", "--er", "3.6", "--h", "0.2mm", "--w", "0.15mm"},
     {"t"},
     {"t_m"},
     {{"--z0", "45", 45, "z0_ohm", "z0_error_ohm"}}},
    {"gap for the coupling",
     [] {
         // The coupling is typed as a positive number of decibels but reported as a negative one,
         // hence "20" with a target of -20.
         words w = pair_sl;
         w.insert(w.end(), {"--w", "0.2mm"});
         return w;
     }(),
     {"s"},
     {"s_m"},
     {{"--coupling", "20", -20, "coupling_db", "coupling_error_db"}}},
    {"height and gap for Ze and Zo",
     [] {
         words w = pair_sl;
         // Removes elements 4 and 5, "--h" and "0.25mm", by position. A change in the order of
         // pair_sl's options would make this drop another pair and leave the height both given and
         // solved.
         w.erase(w.begin() + 4, w.begin() + 6); // --h solved
         w.insert(w.end(), {"--w", "0.2mm"});
         return w;
     }(),
     {"h", "s"},
     {"h_m", "s_m"},
     {{"--z-even", "60", 60, "z_even_ohm", "z_even_error_ohm"},
      {"--z-odd", "42", 42, "z_odd_ohm", "z_odd_error_ohm"}}},
    {"a pair's odd-mode delay by its gap",
     [] {
         // A pair has a delay for each mode, and the plain --delay aims at the odd one: the
         // analysed key names the mode, while the residual's key does not.
         words w = pair_ms;
         w.insert(w.end(), {"--h", "0.2mm", "--w", "0.25mm"});
         return w;
     }(),
     {"s"},
     {"s_m"},
     {{"--delay", "5.5ns/m", 5.5e-9, "delay_odd_s_per_m", "delay_error_s_per_m"}}},
    // The field solver: from the closed forms' answer, and from a probe where the closed forms
    // have no mask.
    {"height for Z0, field",
     {"--er", "4.4", "--w", "0.3mm", "--t", "35um"},
     {"h"},
     {"h_m"},
     {{"--z0", "50", 50, "z0_ohm", "z0_error_ohm"}},
     true},
    {"mask thickness for Z0, field",
     {"--er", "4.4", "--h", "0.2mm", "--w", "0.35mm", "--t", "35um", "--mask-er", "3.8"},
     {"mask-t"},
     {"mask_t_m"},
     {{"--z0", "48", 48, "z0_ohm", "z0_error_ohm"}},
     true},
    {"permittivity for the delay, field",
     {"--h", "0.2mm", "--w", "0.35mm"},
     {"er"},
     {"er"},
     {{"--delay", "6ns/m", 6e-9, "delay_s_per_m", "delay_error_s_per_m"}},
     true},
    {"width and gap for Zdiff and Zcommon, field",
     [] {
         // Two unknowns need two targets here. They are solved together, since width and gap each
         // move both impedances.
         words w = pair_ms;
         w.insert(w.end(), {"--h", "0.2mm"});
         return w;
     }(),
     {"w", "s"},
     {"w_m", "s_m"},
     {{"--zdiff", "100", 100, "z_diff_ohm", "z_diff_error_ohm"},
      {"--zcommon", "28", 28, "z_common_ohm", "z_common_error_ohm"}},
     true},
};

} // namespace

TEST(GoalSeek, ASolvedInputAnalysedGivesTheTargetToTheResidual) {
    for (const round_trip& k : cases) {
        words synth = {"synthesize"};
        synth.insert(synth.end(), k.line.begin(), k.line.end());
        // Several unknowns go in one argument, joined by commas: {"h", "s"} becomes "h,s".
        std::string names;
        for (const std::string& n : k.solved)
            names += (names.empty() ? "" : ",") + n;
        synth.insert(synth.end(), {"--solve", names, "--format", "csv"});
        if (k.field) synth.insert(synth.end(), {"--solver", "field"});
        for (const target& t : k.targets)
            synth.insert(synth.end(), {t.option, t.value});
        const program_result s = run_mline(synth);
        // A fatal assertion ends the whole test, so the cases after a failing run are not tried.
        // The comparisons at the end of the loop are not fatal and let the other cases go on.
        ASSERT_EQ(s.exit_code(), 0) << k.what << "\n" << s.err;
        words analyze = {"analyze", "--format", "csv"};
        analyze.insert(analyze.end(), k.line.begin(), k.line.end());
        // The second run must use the same solver as the first: the residual describes that
        // solver's answer, and the other model would give a slightly different impedance for the
        // same section.
        if (k.field) analyze.insert(analyze.end(), {"--solver", "field"});
        for (std::size_t i = 0; i < k.solved.size(); ++i) {
            const std::string v = cell(s.out, k.columns[i]);
            ASSERT_FALSE(v.empty()) << k.what << ": no " << k.columns[i] << "\n" << s.out;
            // The solved columns are in metres without a unit in the cell, so "m" is added to make
            // a length the option accepts. The permittivity has no unit and goes back as printed.
            analyze.insert(analyze.end(),
                           {"--" + k.solved[i], v + (k.solved[i] == "er" ? "" : "m")});
        }
        const program_result a = run_mline(analyze);
        ASSERT_EQ(a.exit_code(), 0) << k.what << "\n" << a.err;
        for (const target& t : k.targets) {
            const double residual = std::strtod(cell(s.out, t.residual).c_str(), nullptr);
            const double achieved = std::strtod(cell(a.out, t.key).c_str(), nullptr);
            // Compares the signed error, so a residual of the right size but the wrong sign fails
            // unless it is within the tolerance. For a target of 50 ohm the tolerance is 5e-8 ohm.
            // The fabs keeps it positive for the coupling's -20.
            EXPECT_NEAR(achieved - t.si, residual, 1e-9 * std::fabs(t.si))
                << k.what << ": " << t.key;
            // The check above would also pass for a poor solution with an honest residual, so the
            // residual itself is bounded: for 50 ohm, 5e-8 ohm on the closed forms and 0.005 ohm
            // on the field solver.
            EXPECT_LE(std::fabs(residual), (k.field ? 1e-4 : 1e-9) * std::fabs(t.si))
                << k.what << ": " << t.residual;
        }
    }
}

// A field goal-seek stays cheap: at most 12 solves of the field solver for one point, whether
// it starts from the closed forms or probes its slope.
TEST(GoalSeek, AFieldGoalSeekTakesAtMostTwelveSolves) {
    using mline::input_id;
    struct count_case {
        const char* what;
        lines::line_type type;
        std::vector<input_id> unknowns;
        std::vector<std::pair<input_id, double>> targets;
        bool masked = false;
    };
    using lt = lines::line_type;
    const count_case counts[] = {
        {"h for Z0", lt::microstrip, {input_id::h}, {{input_id::z0, 50}}},
        {"er for the delay", lt::microstrip, {input_id::er}, {{input_id::delay, 6e-9}}},
        {"mask-t for Z0", lt::microstrip, {input_id::mask_t}, {{input_id::z0, 48}}, true},
        {"w and s for Zdiff and Zcommon",
         lt::coupled_microstrip,
         {input_id::w, input_id::s},
         {{input_id::zdiff, 100}, {input_id::z_common, 28}}},
    };
    for (const count_case& k : counts) {
        const mline::line_type_entry& e = mline::line_type_of(k.type);
        // One array holds inputs and targets alike, indexed by the value of input_id; what is not
        // set below stays zero.
        mline::input_point p{};
        auto set = [&](input_id i, double v) { p[static_cast<std::size_t>(i)] = v; };
        set(input_id::er, 4.4);
        set(input_id::h, 0.2e-3);
        set(input_id::w, 0.35e-3);
        set(input_id::s, 0.2e-3);
        set(input_id::t, 35e-6);
        set(input_id::h_above, mline::follows_h);
        set(input_id::mask_er, 3.8);
        std::vector<input_id> targets;
        for (const auto& [t, v] : k.targets) {
            set(t, v);
            targets.push_back(t);
        }
        // Must come after the defaults, which also give a value to the unknowns: without this, er
        // would enter its own search as 4.4.
        for (input_id u : k.unknowns)
            set(u, 0);
        mline::synthesis_context c{&e, mline::solver_kind::field, {}, {}};
        c.options.dispersion = lines::dispersion_model::none;
        // Every case sets the mask's permittivity in the point, but only a masked one gets a
        // coating.
        if (k.masked) c.field.mask = fields::coating{};
        // Derives the field options from the point, so it must follow the last change to the point
        // and the choice of a mask.
        c.field = mline::field_options_at(c.field, p);
        const auto solved = mline::solve_point(mline::make_plan(targets, k.unknowns), c,
                                               mline::section_of(e, p), p, 1e9);
        // On failure the variant holds the reason as a string. The message after the assertion is
        // evaluated only when it fails, so the std::get there does not throw on a solved point.
        ASSERT_TRUE(std::holds_alternative<mline::solved_point>(solved))
            << k.what << ": " << std::get<std::string>(solved);
        const int solves = std::get<mline::solved_point>(solved).solves;
        // Prints the count on success too, so that a rise towards the limit can be seen before the
        // test fails.
        std::printf("%-32s %2d solves\n", k.what, solves);
        EXPECT_LE(solves, 12) << k.what;
    }
}
