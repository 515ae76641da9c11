// The did-you-mean of options, units, keys and presets: what a mistyped word is taken to mean.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/inputs/nearest_name.hpp"
#include "support/run_program.hpp"

// The table pairs each mistyped word with a list of names and the one name that should come back,
// so a new case needs just a row.
TEST(NearestName, SuggestsWhatWasMeantAndNothingFarAway) {
    // The order matters to the cases: z0_static_ohm stands before z0_ohm and eeff_static before
    // eeff, so a search that settled for the first key beginning with the typed word would fail
    // here.
    const std::vector<std::string> keys = {
        "er",     "h_m",           "w_m",  "z0_static_ohm", "eeff_static",
        "z0_ohm", "z0_target_ohm", "eeff", "loss_db_per_m"};
    const std::vector<std::string> substrates = {"FR-4", "RO4003C", "RO4350B", "PTFE"};
    const std::vector<std::string> options = {"--w", "--dielectric", "--delay-unit"};
    struct name_case {
        const char* word;
        // A reference, so the three lists above must outlive the table of cases.
        const std::vector<std::string>& names;
        const char* meant; // empty: no suggestion
    };
    const name_case cases[] = {
        // A key without its unit: the shortest key of that name.
        {"z0", keys, "z0_ohm"},
        {"Z0", keys, "z0_ohm"},
        {"eef", keys, "eeff"},
        {"loss", keys, "loss_db_per_m"},
        // Presets compared without punctuation.
        {"fr408", substrates, "FR-4"},
        {"fr4", substrates, "FR-4"},
        {"ro4350", substrates, "RO4350B"},
        {"ro-4003c", substrates, "RO4003C"},
        // Options as before.
        {"--width", options, "--w"},
        {"--diel", options, "--dielectric"},
        {"--delay_unit", options, "--delay-unit"},
        // Nothing near.
        {"q", keys, ""},
        {"copper", substrates, ""},
        {"--zz", options, ""},
    };
    for (const name_case& c : cases) {
        // An absent suggestion becomes an empty string, which lets the rows with and without an
        // answer share one comparison.
        const auto n = mline::nearest_name(c.word, c.names);
        EXPECT_EQ(n.value_or(""), c.meant) << c.word;
    }
}

TEST(NearestName, TheProgramSuggestsKeysAndSubstrates) {
    // The same rule seen from the command line: the bare key z0 is refused, and the error text
    // carries the suggestion.
    const program_result key = run_target_program(
        MLINE_BIN,
        {.args = {"analyze", "--er", "4.4", "--h", "1.6mm", "--w", "1mm", "--columns", "z0"}});
    EXPECT_EQ(key.exit_code(), 2);
    EXPECT_NE(key.err.find("unknown key 'z0' (did you mean z0_ohm?)"), std::string::npos)
        << key.err;
    const program_result preset = run_target_program(
        MLINE_BIN, {.args = {"analyze", "--substrate", "fr408", "--h", "1.6mm", "--w", "1mm"}});
    EXPECT_EQ(preset.exit_code(), 2);
    EXPECT_NE(preset.err.find("did you mean"), std::string::npos) << preset.err;
    // One newline means that the whole complaint is a single line, with no usage text after it.
    EXPECT_EQ(std::count(preset.err.begin(), preset.err.end(), '\n'), 1) << preset.err;
}
