/*
 * Gives tolerant_difference a recorded output and an altered copy of it, and expects an empty
 * string where the two agree and a non-empty one where they don't. Each sample has a status line,
 * a standard output part and a standard error part. Between them the samples hold CSV, JSON, a
 * column table and a vertical view, since what may move depends on where a number stands.
 */
#include "support/tolerant_compare.hpp"

#include <gtest/gtest.h>

// The golden files' comparison: the last digits of the models' numbers may move, nothing else.
TEST(TolerantCompare, NumbersMoveInTheirLastDigitsAndNothingElse) {
    const std::string csv = "status 0\n--- stdout\nf_hz,z0_ohm,z0_error_ohm,wavelength_m\n"
                            "1e+09,50.617261641174224,7.105427357601002e-15,\n--- stderr\n";
    struct change {
        const char *from, *to;
        bool agrees;
    };
    // The accepted change of 50.617261641174224 is about 1.4e-14, some 3e-16 of the value; cutting
    // it to 50.61726164 moves it by 1.2e-9, about 2e-11 of the value, and is refused. In the
    // z0_error_ohm column even a new sign passes while both numbers are tiny, but 2e-9 does not.
    for (const change& c : {change{"50.617261641174224", "50.61726164117421", true},
                            {"50.617261641174224", "50.61726164", false},
                            {"7.105427357601002e-15", "-1.4210854715202004e-14", true},
                            {"7.105427357601002e-15", "2e-9", false},
                            {"1e+09", "1.00000000001e+09", false},
                            {"status 0", "status 1", false},
                            {"z0_ohm", "z0_Ohm", false},
                            {",\n--- stderr", ",0\n--- stderr", false},
                            {"--- stderr\n", "--- stderr\nmline: warning\n", false}}) {
        std::string got = csv;
        // Each from text has to occur in csv, because replace throws when find returns npos. Only
        // the first occurrence is changed.
        got.replace(got.find(c.from), std::string(c.from).size(), c.to);
        EXPECT_EQ(tolerant_difference(csv, got).empty(), c.agrees) << c.from << " -> " << c.to;
    }
    const std::string json = "status 0\n--- stdout\n{\"eeff\":3.3254548131553996,\"er\":4.4}\n"
                             "--- stderr\nmline: warning: at W/h 1.875\n";
    EXPECT_EQ(tolerant_difference(json, "status 0\n--- stdout\n{\"eeff\":3.3254548131553992,"
                                        "\"er\":4.4}\n--- stderr\nmline: warning: at W/h 1.875\n"),
              "");
    // Standard error is text, whatever numbers it holds.
    EXPECT_NE(tolerant_difference(json, "status 0\n--- stdout\n{\"eeff\":3.3254548131553996,"
                                        "\"er\":4.4}\n--- stderr\nmline: warning: at W/h "
                                        "1.8750000000000002\n"),
              "");
    // These numbers are already rounded to six digits, so one step in the last printed digit is a
    // relative change of 2e-6 and counts as a difference.
    const std::string table = "status 0\n--- stdout\n          er      Z0 [ohm]\n"
                              "         4.4       50.6173\n--- stderr\n";
    EXPECT_NE(tolerant_difference(table, "status 0\n--- stdout\n          er      Z0 [ohm]\n"
                                         "         4.4       50.6174\n--- stderr\n"),
              "");
    // The vertical view: a residual's line compares its difference of nearly equal numbers
    // absolutely, every other line to the last digits.
    const std::string vertical = "status 0\n--- stdout\n"
                                 "Z0              50 ohm  characteristic impedance at f\n"
                                 "Z0 error  -3.19744e-13 ohm  achieved impedance less the target\n"
                                 "--- stderr\n";
    std::string residual = vertical;
    // The trailing blank pads the new number to the 12 characters it replaces, so the columns
    // after it stay in place.
    residual.replace(residual.find("-3.19744e-13"), 12, "1.64846e-12 ");
    EXPECT_EQ(tolerant_difference(vertical, residual), "");
    std::string impedance = vertical;
    impedance.replace(impedance.find("50 ohm"), 2, "51");
    EXPECT_NE(tolerant_difference(vertical, impedance), "");
}
