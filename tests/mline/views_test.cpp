// The views a person reads: a single point's vertical view within 80 columns, a sweep's
// table within 100 with its swept inputs, mline keys with every key of the table, and the
// units the views show.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/quantities.hpp"
#include "support/golden_files.hpp"
#include "support/run_program.hpp"
#include "tools/mline/output/keys_listing.hpp"
#include "tools/mline/output/shown_quantity.hpp"

namespace {

// Runs the mline binary with these arguments, the subcommand first and no program name. Exit code,
// stdout and stderr come back together, so a caller can show stderr when a check on the output
// fails.
program_result mline_run(std::vector<std::string> args) {
    return run_target_program(MLINE_BIN, {.args = std::move(args)});
}

} // namespace

TEST(MlineViews, OnePointIsAVerticalViewWithinEightyColumns) {
    // The first element spells out its type because a braced list gives the loop nothing to deduce
    // from; the lists after it convert to the same type.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"analyze", "--er", "4.4", "--h", "1.6mm", "--w", "3mm", "--t",
                                   "35um", "--f", "2.4GHz", "--tand", "0.02", "--metal", "copper",
                                   "--len", "10cm"},
          {"analyze", "--model", "classic", "--er", "4.4", "--h", "1.6mm", "--w", "3mm"},
          {"synthesize", "--er", "4.4", "--h", "1.6mm", "--z0", "50", "--f", "2.4GHz", "--phase",
           "90deg"},
          {"synthesize", "--er", "4.4", "--h", "1.6mm", "--z0", "1000"}}) {
        // The exit code is left unchecked on purpose of the last check in this loop: a point that
        // ends in an error line is accepted as well as one with an impedance.
        const program_result r = mline_run(args);
        const std::vector<std::string> lines = golden_lines(r.out);
        // Stops the test on short output, which the per-line checks below would otherwise pass
        // without looking at much, or at anything.
        ASSERT_GT(lines.size(), 10u) << r.err;
        for (const std::string& l : lines) {
            // The size is in bytes, so a character outside ASCII counts more than once and the
            // bound is at least as strict as 80 columns.
            EXPECT_LE(l.size(), 80u) << l;
            // Matches the letters anywhere in a line, so a word such as "info" in the view would
            // fail here too.
            EXPECT_EQ(l.find("inf"), std::string::npos) << l;
            // The empty test must come first, since back() on an empty string is undefined.
            EXPECT_TRUE(l.empty() || l.back() != ' ') << "trailing blank: " << l;
        }
        // Quantity, value, unit: the impedance or the failure is there to read.
        EXPECT_TRUE(r.out.find("\nZ0 ") != std::string::npos ||
                    r.out.find("\nerror: ") != std::string::npos)
            << r.out;
    }
}

TEST(MlineViews, SweepTableShowsTheSweptInputsWithinAHundredColumns) {
    struct sweep_case {
        std::vector<std::string> args;
        std::vector<std::string> headings; // the first columns, in order
    };
    for (const sweep_case& c :
         {sweep_case{{"analyze", "--er", "4.4", "--h", "1.6mm", "--w", "1mm,2mm,3mm", "--t", "35um",
                      "--metal", "copper", "--tand", "0.02", "--f", "1GHz:10GHz:4", "--len",
                      "10cm"},
                     {"w [mm]", "f [GHz]", "Z0 [ohm]", "eeff"}},
          {{"analyze", "--er", "4.4", "--tand", "0.01,0.02", "--h", "1.6mm", "--w", "3mm", "--rho",
            "1.72e-8,2.44e-8", "--rough", "0um,1um", "--f", "5GHz", "--t", "35um"},
           {"tand", "rho [uohm*cm]", "rough [um]", "Z0 [ohm]"}},
          {{"synthesize", "--er", "4.4", "--h", "0.8mm,1.6mm", "--z0", "30:90:4", "--f", "2.4GHz",
            "--phase", "90deg"},
           {"h [mm]", "Z0 target [ohm]", "w [mm]", "len [mm]", "Z0 [ohm]"}},
          {{"synthesize", "--model", "classic", "--er", "4.4", "--h", "1.6mm", "--z0", "40,50,60"},
           {"Z0 target [ohm]", "w [mm]", "Z0 [ohm]", "eeff"}}}) {
        const program_result r = mline_run(c.args);
        // Unlike the single-point test, every sweep here has to succeed.
        ASSERT_EQ(r.exit_code(), 0) << r.err;
        const std::vector<std::string> lines = golden_lines(r.out);
        // Needs rows below the heading, and guards the read of lines[0] further down.
        ASSERT_GT(lines.size(), 2u);
        for (const std::string& l : lines)
            EXPECT_LE(l.size(), 100u) << l;
        // The search for each heading starts where the previous one ended, which is what checks
        // the order. If "w [mm]" is found at column 2, the next search starts at 8. Other columns
        // may stand between two headings without failing.
        std::size_t at = 0;
        for (const std::string& h : c.headings) {
            const std::size_t found = lines[0].find(h, at);
            // Has to be an ASSERT: going on with npos would make the next start position
            // meaningless.
            ASSERT_NE(found, std::string::npos) << h << " in " << lines[0];
            at = found + h.size();
        }
    }
}

TEST(MlineViews, KeysListsEveryKeyWithItsUnit) {
    const std::string listing = mline::keys_listing(nullptr);
    for (const mline::quantity& q : mline::all_quantities()) {
        // A quantity without a unit is listed as "1", which keeps the second blank-separated field
        // a unit on every line.
        const std::string unit = q.unit.empty() ? "1" : std::string(q.unit);
        bool found = false;
        for (const std::string& l : golden_lines(listing)) {
            // The first two words of a line are taken as key and unit, and both must match
            // exactly. Of the meaning, its first 20 characters are enough, or all of it when it is
            // shorter.
            std::istringstream fields(l);
            std::string key, shown_unit;
            fields >> key >> shown_unit;
            found = found || (key == q.key && shown_unit == unit &&
                              l.find(std::string(q.meaning).substr(0, 20)) != std::string::npos);
        }
        EXPECT_TRUE(found) << q.key;
    }
    for (const std::string& l : golden_lines(listing))
        EXPECT_LE(l.size(), 100u) << l;
    // The program prints the same listing.
    const program_result r = mline_run({"keys"});
    EXPECT_EQ(r.exit_code(), 0);
    EXPECT_EQ(r.out, listing);
    // An unknown line name has to be refused with exit code 2, not answered with an empty listing.
    EXPECT_EQ(mline_run({"keys", "--line", "nosuch"}).exit_code(), 2);
}

TEST(MlineViews, LengthsShownInTheUnitAsked) {
    const mline::quantity& h = *mline::find_quantity("h_m");
    // With no unit asked for, a length falls back to the quantity's own display unit, here mm.
    const mline::shown_quantity own = mline::shown(h, nullptr);
    EXPECT_EQ(own.heading(), "h [mm]");
    // The scale multiplies an SI value: 1.6e-3 m times 1e3 shows as 1.6.
    EXPECT_DOUBLE_EQ(own.scale, 1e3);
    const mline::shown_quantity mil = mline::shown(h, mline::find_length_unit("mil"));
    EXPECT_EQ(mil.heading(), "h [mil]");
    // One mil is 0.0254 mm, so 1.6 mm is 1.6 / 0.0254 = 62.992125984 mil.
    EXPECT_NEAR(1.6e-3 * mil.scale, 62.992125984, 1e-9);
    // Only lengths follow --units.
    const mline::shown_quantity z =
        mline::shown(*mline::find_quantity("z0_ohm"), mline::find_length_unit("mil"));
    EXPECT_EQ(z.heading(), "Z0 [ohm]");
    // A quantity without a unit gets a bare heading, with no empty brackets.
    EXPECT_EQ(mline::shown(*mline::find_quantity("eeff"), nullptr).heading(), "eeff");
}

TEST(MlineViews, LossesAndDelaysPerLengthShownInTheUnitAsked) {
    // 1 dB/m and 1 ns/m in each unit: a metre is 100 cm, 1000 mm, 1/0.0254 in.
    struct shown_case {
        const char* key;
        // An empty loss or delay name leaves that quantity in its default unit, dB/m or ns/m.
        const char* loss;
        const char* delay;
        const char* heading;
        double shown_of_one_si; // the shown value of 1 dB/m or 1 s/m
    };
    // For delays the expected scale starts from 1 s/m = 1e12 ps/m. Per mm that is 1e12 / 1000 =
    // 1e9, per cm 1e10, and per inch 1e12 x 0.0254 = 2.54e10.
    const shown_case cases[] = {
        {"loss_db_per_m", "", "", "loss [dB/m]", 1},
        {"loss_db_per_m", "dB/cm", "", "loss [dB/cm]", 0.01},
        {"loss_conductor_db_per_m", "dB/mm", "", "cond. loss [dB/mm]", 0.001},
        {"loss_dielectric_db_per_m", "dB/in", "ps/in", "diel. loss [dB/in]", 0.0254},
        {"delay_s_per_m", "", "", "delay [ns/m]", 1e9},
        {"delay_s_per_m", "dB/in", "ps/mm", "delay [ps/mm]", 1e9},
        {"delay_s_per_m", "", "ps/cm", "delay [ps/cm]", 1e10},
        {"delay_s_per_m", "", "ps/in", "delay [ps/in]", 2.54e10},
        // Neither follows the other's option, and the losses over a length stay in dB.
        {"loss_db", "dB/in", "ps/in", "loss [dB]", 1},
        {"z0_ohm", "dB/in", "ps/in", "Z0 [ohm]", 1},
    };
    for (const shown_case& c : cases) {
        const mline::shown_quantity s =
            mline::shown(*mline::find_quantity(c.key), mline::view_units{nullptr, c.loss, c.delay});
        EXPECT_EQ(s.heading(), c.heading) << c.key << " " << c.loss << " " << c.delay;
        // Compares the ratio with 1 because EXPECT_NEAR takes an absolute tolerance, while the
        // scales run from 0.001 to 2.54e10. The bound leaves room for a few roundings only.
        EXPECT_NEAR(s.scale / c.shown_of_one_si, 1, 1e-15) << c.key;
    }
    // Every name the options offer is one the views know.
    for (const mline::per_length_unit& u : mline::loss_units())
        EXPECT_EQ(mline::shown(*mline::find_quantity("loss_db_per_m"),
                               mline::view_units{nullptr, u.name, {}})
                      .unit,
                  u.name);
}
