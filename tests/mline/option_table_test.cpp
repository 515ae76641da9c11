// The option table: every input has its option, no command takes a name twice, what --stackup
// refuses is what the file gives, and each choice table maps its values back to its choices.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <set>
#include <string>

#include "tools/mline/cli/choices.hpp"
#include "tools/mline/cli/command_options.hpp"
#include "tools/mline/cli/option_table.hpp"

using namespace mline;

// Two properties of the table are checked by walking its rows: coverage of the input ids, and
// uniqueness of names within a command.
TEST(OptionTable, EveryInputHasAnOptionAndNoCommandTakesANameTwice) {
    // The input field is read for number rows alone; rows of another kind add nothing to the
    // coverage.
    std::set<std::size_t> inputs;
    for (const option_row& r : option_table())
        if (r.kind == value_kind::number) inputs.insert(static_cast<std::size_t>(r.input));
    // Relies on the ids running from 0 to input_count - 1, so that each index casts back to an id
    // whose name can be printed.
    for (std::size_t i = 0; i < input_count; ++i)
        EXPECT_TRUE(inputs.count(i)) << option_name(static_cast<input_id>(i)) << " has no row";
    for (std::size_t c = 0; c < command_count; ++c) {
        // A fresh set for each command: two rows may share a long name as long as no single
        // command takes both.
        std::set<std::string> names;
        for (const option_row& r : option_table()) {
            if (!takes(r.commands, static_cast<command_id>(c))) continue;
            // insert reports false in second when the name is already in the set, which is the
            // clash being looked for.
            EXPECT_TRUE(names.insert(long_name(r)).second)
                << long_name(r) << " twice in " << command_names[c];
        }
    }
}

// The two sets look at opposite sides. Number rows are listed when they are kept, the other kinds
// when they are refused. Both are compared exactly, so an analyze row that joins either set must
// be added to the expected names here.
TEST(OptionTable, StackupRefusesWhatDescribesTheCrossSection) {
    std::set<std::string> refused, kept_numbers;
    for (const option_row& r : option_table()) {
        if (!takes(r.commands, command_id::analyze)) continue;
        if (r.kind == value_kind::number && r.stackup == with_stackup::kept)
            kept_numbers.insert(long_name(r));
        if (r.kind != value_kind::number && r.stackup == with_stackup::refused)
            refused.insert(long_name(r));
    }
    EXPECT_EQ(kept_numbers, std::set<std::string>{"--f"});
    // The file gives the materials too; the plot's controls, the views' units and the width
    // warning have nothing to apply to.
    EXPECT_EQ(refused, (std::set<std::string>{"--line", "--solver", "--metal", "--dispersion",
                                              "--conductor-loss", "--model", "--plot", "--y",
                                              "--substrate", "--dielectric", "--roughness",
                                              "--title", "--x-range", "--y-range", "--y2-range",
                                              "--min-feature", "--loss-unit", "--delay-unit"}));
}

TEST(OptionTable, RegisteredOptionsReadTheirValuesAndFallbacks) {
    CLI::App app{"test", "mline"};
    // Built before the parse, because it is given the app to which the options belong; app itself
    // declares none here.
    const command_options options(app);
    // The parser takes the words last first.
    app.parse(std::vector<std::string>{"3mm", "--w", "mil", "--units", "1.6mm", "--h", "analyze"});
    // Read forwards, the words above are: analyze --h 1.6mm --units mil --w 3mm.
    EXPECT_EQ(options.parsed(), command_id::analyze);
    EXPECT_TRUE(options.given(input_id::h));
    // The text is what was typed, unit included, not a converted number.
    EXPECT_EQ(options.text(input_id::h), "1.6mm");
    EXPECT_FALSE(options.given(input_id::er));
    EXPECT_EQ(options.text("--line"), "microstrip"); // the table's fallback
    EXPECT_EQ(options.chosen(units_choices()).value, "mil");
    EXPECT_EQ(options.chosen(format_choices()).value, output_format::table); // the default
    EXPECT_NE(options.option(input_id::h, command_id::analyze), nullptr);
    // The lookup depends on the command: an input that analyze does not take gives a null pointer,
    // so callers must check before using it.
    EXPECT_EQ(options.option(input_id::z0, command_id::analyze), nullptr);
}

// Goes round both ways for each choice: value to name, then name to index. Two choices with equal
// values would fail the first check for one of them, and two with the same name would fail the
// second.
template <class V>
void expect_values_name_their_choices(const choice_table<V>& t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t.of(t[i].value).name, t[i].name) << t.option;
        const auto found = t.find(t[i].name);
        // Must hold before std::get, which throws on the other alternative. A failure here leaves
        // this helper only, so the caller goes on to the remaining tables.
        ASSERT_TRUE(std::holds_alternative<std::size_t>(found)) << t.option;
        EXPECT_EQ(std::get<std::size_t>(found), i);
    }
}

TEST(ChoiceTables, EachValueNamesItsOwnChoice) {
    expect_values_name_their_choices(dispersion_choices());
    expect_values_name_their_choices(model_choices());
    expect_values_name_their_choices(format_choices());
    expect_values_name_their_choices(touchstone_choices());
    expect_values_name_their_choices(touchstone_version_choices());
    expect_values_name_their_choices(units_choices());
    expect_values_name_their_choices(dielectric_choices());
    expect_values_name_their_choices(roughness_choices());
    expect_values_name_their_choices(solver_choices());
    expect_values_name_their_choices(conductor_loss_choices());
    expect_values_name_their_choices(zc_choices());
    // The failing side of find: an unknown name yields a parse_error instead of an index. Its
    // message is compared whole, so adding or renaming a format changes the expected text.
    const auto bad = format_choices().find("jsn");
    ASSERT_TRUE(std::holds_alternative<parse_error>(bad));
    EXPECT_EQ(std::get<parse_error>(bad).message,
              "--format jsn: unknown format; choose table, csv or json (did you mean json?)");
}
