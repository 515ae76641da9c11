/*
 * Checks how laminates and metals are read and looked up, from the text of a TOML file to the
 * answer for a typed name. The shipped text and a set of broken ones go through read_substrates,
 * while a temporary configuration folder goes through load_substrates, which merges the user's
 * entries with the shipped ones. The readers return either their result or a parse_error, whose
 * message is part of what is tested. The one state shared with the rest of the process is
 * XDG_CONFIG_HOME, which must be put back after the load.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/inputs/materials_file.hpp"
#include "engine/inputs/metals.hpp"
#include "tools/mline/files/user_materials.hpp"

using namespace mline;

namespace {

std::vector<substrate> builtin() {
    auto r = read_substrates(builtin_materials_toml(), "materials.toml");
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void. If the text does not parse, the std::get below throws and the test still
    // fails.
    EXPECT_TRUE(std::holds_alternative<std::vector<substrate>>(r))
        << std::get<parse_error>(r).message;
    return std::get<std::vector<substrate>>(r);
}

} // namespace

// The shipped presets: the laminates a board designer reaches for, each with the frequency
// of its values and the data sheet they come from; names match however they are written.
TEST(Materials, ShippedPresetsHoldEveryCommonLaminateWithItsSource) {
    const std::vector<substrate> all = builtin();
    struct preset_case {
        const char* typed;
        double er, tand, f_hz;
    };
    // The first element names its type so that the type of the list can be deduced; the others can
    // then be plain braces.
    for (const preset_case& c : {preset_case{"FR-4", 4.4, 0.02, 1e9},
                                 {"fr4", 4.4, 0.02, 1e9},
                                 {"RO4350B", 3.48, 0.0037, 10e9},
                                 {"ro4003c", 3.38, 0.0027, 10e9},
                                 {"Alumina 99.6", 9.9, 0.0001, 1e6},
                                 {"PTFE", 2.1, 0.0002, 1e6},
                                 {"Megtron6", 3.71, 0.002, 1e9},
                                 {"I-Tera MT40", 3.45, 0.0031, 10e9}}) {
        const substrate* s = find_substrate(all, c.typed);
        ASSERT_NE(s, nullptr) << c.typed;
        // Exact comparison of doubles is meant: the numbers are short decimals read from text, not
        // results of a calculation.
        EXPECT_EQ(s->er, c.er) << c.typed;
        EXPECT_EQ(s->tand, c.tand) << c.typed;
        EXPECT_EQ(s->f_hz, c.f_hz) << c.typed;
    }
    for (const substrate& s : all) {
        EXPECT_FALSE(s.source.empty()) << s.name;
        EXPECT_FALSE(s.description.empty()) << s.name;
    }
    // A name must match whole: RO4350B is shipped, but its name without the last letter finds
    // nothing.
    EXPECT_EQ(find_substrate(all, "ro4350"), nullptr);
}

// A broken file names itself, the line and what is wrong there.
TEST(Materials, FileErrorsNameTheLine) {
    struct bad_case {
        const char* text;
        const char* message;
    };
    // The line in a message is that of the offending key, or of the table's header when a key is
    // missing. The values 1e308 and inf take different paths: the first is finite and fails the
    // range, the second is refused before it.
    const bad_case cases[] = {
        {"[a]\ner = 4\ntand = 0.01\nf = \"1GHz\"\nsorce = \"x\"\n",
         "my.toml:5: [a] unknown key 'sorce'; the keys are er, tand, f, description and source "
         "(did you mean source?)"},
        {"[a]\ner = \"4.4\"\ntand = 0.01\nf = \"1GHz\"\n", "my.toml:2: [a] er must be a number"},
        {"[a]\ner = 4.4\ntand = 0.01\nf = 1e9\n",
         "my.toml:4: [a] f must be a frequency in quotes, as \"10GHz\""},
        {"[a]\ner = 4.4\ntand = 0.01\nf = \"1\"\n",
         "my.toml:4: [a] f must be a frequency above zero with its unit, as \"10GHz\""},
        {"[a]\ner = 4.4\ntand = 0.01\n", "my.toml:1: [a] needs f (er, tand and f are required)"},
        {"[a]\ner = 0.5\ntand = 0.01\nf = \"1GHz\"\n",
         "my.toml:2: [a] er must lie between 1 and 10000"},
        {"[a]\ner = 1e308\ntand = 0.01\nf = \"1GHz\"\n",
         "my.toml:2: [a] er must lie between 1 and 10000"},
        {"[a]\ner = inf\ntand = 0.01\nf = \"1GHz\"\n", "my.toml:2: [a] er must be a finite number"},
        {"[a]\ner = 4\ntand = nan\nf = \"1GHz\"\n", "my.toml:3: [a] tand must be a finite number"},
        {"[a]\ner = 4\ntand = 0.01\nf = \"1e400GHz\"\n",
         "my.toml:4: [a] f: number out of range '1e400GHz'"},
        // Names that compare equal would replace each other: the later line is refused,
        // whatever the order the parser keeps them in.
        {"[RO-1]\ner = 3\ntand = 0\nf = \"1GHz\"\n\n[ro_1]\ner = 4\ntand = 0\nf = \"1GHz\"\n",
         "my.toml:6: [ro_1] is the name of [RO-1] (line 1): names are compared without case, "
         "'-', '_', '.' and spaces"},
        {"[ro_1]\ner = 3\ntand = 0\nf = \"1GHz\"\n\n[\"R.O 1\"]\ner = 4\ntand = 0\nf = \"1GHz\"\n",
         "my.toml:6: [R.O 1] is the name of [ro_1] (line 1): names are compared without case, "
         "'-', '_', '.' and spaces"},
        {"x = 1\n", "my.toml:1: 'x' must be a table of a substrate ([x])"},
        {"[a.b]\ner = 4\ntand = 0\nf = \"1GHz\"\n",
         "my.toml:1: [a.b] is read as a table in [a]; a name with a point takes quotes: [\"a.b\"]"},
    };
    for (const bad_case& c : cases) {
        const auto r = read_substrates(c.text, "my.toml");
        ASSERT_TRUE(std::holds_alternative<parse_error>(r)) << c.text;
        EXPECT_EQ(std::get<parse_error>(r).message, c.message);
    }
    // Malformed TOML: the parser's line.
    const auto r = read_substrates("[a]\ner = 4.4\ntand = = 1\n", "my.toml");
    ASSERT_TRUE(std::holds_alternative<parse_error>(r));
    // Only the first ten characters, "my.toml:3:", are compared, since the rest is the TOML
    // parser's own wording.
    EXPECT_EQ(std::get<parse_error>(r).message.substr(0, 10), "my.toml:3:");
}

// The user's file adds its laminates and replaces a shipped one of the same name.
TEST(Materials, UserFileAddsAndReplaces) {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp needs the six X at the end and overwrites them in place, so dir holds the real
    // folder's name afterwards.
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/mline_materials_XXXXXX";
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    ASSERT_EQ(::mkdir((dir + "/mline").c_str(), 0700), 0);
    const std::string file = dir + "/mline/materials.toml";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("[my-core]\ner = 3.9\ntand = 0.008\nf = \"5GHz\"\n\n"
               "[FR4]\ner = 4.2\ntand = 0.015\nf = \"2GHz\"\nsource = \"our stack-up\"\n",
               f);
    std::fclose(f);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer from getenv; after that, old only tells
    // whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    // The environment is restored and the files removed before the result is checked, so a failed
    // assertion below leaves neither behind.
    auto r = load_substrates();
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    ::unlink(file.c_str());
    ::rmdir((dir + "/mline").c_str());
    ::rmdir(dir.c_str());
    ASSERT_TRUE(std::holds_alternative<std::vector<substrate>>(r))
        << std::get<parse_error>(r).message;
    const auto& all = std::get<std::vector<substrate>>(r);
    ASSERT_NE(find_substrate(all, "my-core"), nullptr);
    EXPECT_EQ(find_substrate(all, "MY_CORE")->er, 3.9);
    EXPECT_EQ(find_substrate(all, "fr-4")->er, 4.2);
    // A replaced entry carries the path of the user's file, which shows where its values come
    // from.
    EXPECT_EQ(find_substrate(all, "fr-4")->file, file);
    // Two entries were written but the list grows by one: my-core is new, while FR4 takes the
    // place of the shipped FR-4.
    EXPECT_EQ(all.size(), builtin().size() + 1);
}

TEST(Metals, NamesMatchWithoutCaseAndMistakesSuggestTheNearest) {
    EXPECT_EQ(std::get<const metal*>(find_metal("Copper"))->rho_ohm_m, 1.72e-8);
    // The American spelling finds the same entry, whose stored name stays "aluminium".
    EXPECT_EQ(std::get<const metal*>(find_metal("ALUMINUM"))->name, "aluminium");
    const auto bad = find_metal("coper");
    ASSERT_TRUE(std::holds_alternative<parse_error>(bad));
    // The braces are expected as they stand: at this level the message holds {metal}, {rho} and
    // {sigma} as placeholders, not as the names of options.
    EXPECT_EQ(std::get<parse_error>(bad).message,
              "{metal} coper: unknown metal; choose copper, gold, silver or aluminium (or give "
              "{rho} or {sigma}) (did you mean copper?)");
}
