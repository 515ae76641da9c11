// The quantity table and the line-type registry: each key's name carries its unit and its
// heading the unit of its table scale, each applies to the kinds it reads, the man page
// lists every key with its unit and meaning, and every line type's entry is consistent.
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/line_types.hpp"
#include "engine/quantities.hpp"

using namespace mline;

namespace {

// An unopened file yields an empty string rather than an error, so the caller has to assert that
// the page is not empty.
std::string man_page() {
    std::ifstream in(std::string(MLINE_GOLDEN_DIR) + "/../../mline.1");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool ends_with(std::string_view s, std::string_view end) {
    // The length test must come first: with a shorter s the unsigned subtraction would wrap and
    // substr would throw.
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

} // namespace

TEST(Quantities, KeysNameTheirUnitsAndHeadingsTheirScale) {
    // The key's suffix for each unit, and the heading's unit for each unit and scale.
    const std::map<std::string_view, std::string_view> suffix = {
        {"ohm", "_ohm"},     {"m", "_m"},         {"Hz", "_hz"},       {"dB/m", "_db_per_m"},
        {"dB", "_db"},       {"s/m", "_s_per_m"}, {"deg", "_deg"},     {"ohm/m", "_ohm_per_m"},
        {"ohm*m", "_ohm_m"}, {"H/m", "_h_per_m"}, {"S/m", "_s_per_m"}, {"F/m", "_f_per_m"},
        {"%", "_percent"}};
    // Looked up by unit and scale together, with the scale compared exactly as a double. A
    // resistivity of 1.72e-8 ohm*m times 1e8 shows as 1.72 uohm*cm. Unscaled quantities have no
    // entry here, since their bracket is the unit itself.
    const std::map<std::pair<std::string_view, double>, std::string_view> shown = {
        {{"m", 1e3}, "[mm]"},         {{"m", 1e6}, "[um]"},     {{"Hz", 1e-9}, "[GHz]"},
        {{"s/m", 1e9}, "[ns/m]"},     {{"H/m", 1e9}, "[nH/m]"}, {{"F/m", 1e12}, "[pF/m]"},
        {{"ohm*m", 1e8}, "[uohm*cm]"}};
    std::set<std::string_view> keys;
    for (const quantity& q : all_quantities()) {
        EXPECT_TRUE(keys.insert(q.key).second) << q.key << " twice";
        // A dimensionless quantity has nothing to convert, so its scale stays 1 and its heading
        // carries no bracket. The suffix rules below do not apply to it.
        if (q.unit.empty()) {
            EXPECT_EQ(q.table_scale, 1) << q.key;
            EXPECT_EQ(q.heading.find('['), std::string_view::npos) << q.key;
            continue;
        }
        // Fatal, because suffix.at below throws for a unit missing from the map. A new unit in the
        // quantity table needs its suffix added there.
        ASSERT_TRUE(suffix.count(q.unit)) << q.key << ": unit " << q.unit;
        EXPECT_TRUE(ends_with(q.key, suffix.at(q.unit))) << q.key << " in " << q.unit;
        const auto scaled = shown.find({q.unit, q.table_scale});
        const std::string bracket =
            scaled != shown.end() ? std::string(scaled->second) : "[" + std::string(q.unit) + "]";
        // Without this a scale missing from the map would slip through: a length scaled by 1e2
        // falls back to "[m]", and a heading that says "[m]" would satisfy the next check although
        // the numbers are in centimetres.
        EXPECT_TRUE(q.table_scale == 1 || scaled != shown.end()) << q.key;
        EXPECT_TRUE(ends_with(q.heading, bracket)) << q.key << ": " << q.heading;
    }
}

TEST(Quantities, EachLineKindReadsOnlyItsOwnModes) {
    for (const line_type_entry& entry : line_types()) {
        const lines::line_type t = entry.type;
        const auto results = quantities_for(t, columns::results);
        ASSERT_FALSE(results.empty());
        for (const quantity* q : results) {
            // A pair's keys name their mode or matrix entry, a single line's never do.
            const std::string k(q->key);
            // The matrix entries are matched with their trailing underscore, so the digits count
            // only when more of the key follows. A new result key for a pair must contain one of
            // these fragments, and one for a single line must avoid them all, even inside a longer
            // word.
            const bool pair_key =
                k.find("even") != std::string::npos || k.find("odd") != std::string::npos ||
                k.find("diff") != std::string::npos || k.find("common") != std::string::npos ||
                k.find("coupling") != std::string::npos || k.find("11_") != std::string::npos ||
                k.find("12_") != std::string::npos || k.find("22_") != std::string::npos;
            // Equality checks both directions: a coupled type fails on a key without a mode, and a
            // single line fails on a key with one.
            EXPECT_EQ(pair_key, line_type_of(t).coupled) << k;
        }
        // Every geometry option the type takes has its input column, and only those.
        const line_type_entry& e = line_type_of(t);
        // The loop covers the whole list of geometry options rather than just those in e.takes, so
        // a column that applies to a type which does not take its option is caught as well.
        for (input_id i : type_geometry_options) {
            const quantity* q = find_quantity(traits_of(i).column);
            ASSERT_NE(q, nullptr) << traits_of(i).name;
            EXPECT_EQ(q->applies_to(t), has(e.takes, i)) << e.name << " " << q->key;
        }
    }
}

TEST(Quantities, InputColumnsNameQuantitiesOfTheTable) {
    for (std::size_t i = 0; i < input_count; ++i) {
        const input_traits& s = traits_of(static_cast<input_id>(i));
        // An empty column name marks an input without a column of its own, which is skipped. The
        // pointer is dereferenced here, so it may not be null.
        if (*s.column) {
            EXPECT_NE(find_quantity(s.column), nullptr) << s.name << ": " << s.column;
        }
    }
}

TEST(Quantities, TheManPageListsEveryKeyWithItsUnitAndMeaning) {
    const std::string page = man_page();
    ASSERT_FALSE(page.empty());
    for (const quantity& q : all_quantities()) {
        // The text must match to the character, including the line break after the key and the "1"
        // that stands for a missing unit. Rewording a meaning in the table therefore means
        // changing the man page too.
        const std::string entry = ".B " + std::string(q.key) + "\n[" +
                                  (q.unit.empty() ? std::string("1") : std::string(q.unit)) + "] " +
                                  std::string(q.meaning);
        EXPECT_NE(page.find(entry), std::string::npos) << entry;
    }
}

TEST(LineTypes, NamesAreFoundInAnyCaseAndEntriesAreConsistent) {
    // Comparing addresses shows that the lookup by name and the lookup by type lead to the same
    // table entry, not to equal copies.
    EXPECT_EQ(find_line_type("GCPW"), &line_type_of(lines::line_type::gcpw));
    EXPECT_EQ(find_line_type("Coupled-Stripline"),
              &line_type_of(lines::line_type::coupled_stripline));
    EXPECT_EQ(find_line_type("coax"), nullptr);
    // A name with its last letter missing is not completed to the nearest type.
    EXPECT_EQ(find_line_type("microstri"), nullptr);
    for (const line_type_entry& e : line_types()) {
        // Looking up an entry's type must lead back to that very entry, so two entries sharing one
        // type would fail.
        EXPECT_EQ(&line_type_of(e.type), &e) << e.name;
        // needs and takes are bit sets, and this leaves the bits that are required but not
        // accepted. With needs 110 and takes 010, the rest is 100 and the check fails.
        EXPECT_EQ(e.needs & ~e.takes, 0u) << e.name;
        // A pair is coupled across a gap or across its layers.
        EXPECT_EQ(has(e.needs, input_id::s) || has(e.needs, input_id::layer_gap), e.coupled)
            << e.name;
        EXPECT_EQ(has(e.needs, input_id::g),
                  e.type == lines::line_type::cpw || e.type == lines::line_type::gcpw)
            << e.name;
        // A height above the conductor makes sense just for a buried line, so the option and the
        // flag have to agree.
        EXPECT_EQ(has(e.takes, input_id::h_above), e.buried) << e.name;
        EXPECT_NE(line_type_names().find(e.name), std::string::npos);
    }
}

TEST(LineTypes, APointBecomesItsTypesCrossSection) {
    // The point is filled with options that no single type here takes together, a gap s as well as
    // a g, so that each conversion below has something to leave out.
    input_point p{};
    p[static_cast<std::size_t>(input_id::er)] = 3.5;
    p[static_cast<std::size_t>(input_id::h)] = 0.2e-3;
    p[static_cast<std::size_t>(input_id::w)] = 0.1e-3;
    p[static_cast<std::size_t>(input_id::s)] = 0.15e-3;
    p[static_cast<std::size_t>(input_id::g)] = 0.05e-3;
    // follows_h is a marker, not a height. section_of has to replace it with the value of h,
    // 0.2e-3 here, before it reaches the section.
    p[static_cast<std::size_t>(input_id::h_above)] = follows_h;
    const lines::line_section strip =
        section_of(line_type_of(lines::line_type::coupled_stripline), p);
    EXPECT_EQ(strip.h_above_m, 0.2e-3); // --h-above follows --h: a centred pair
    EXPECT_EQ(strip.s_m, 0.15e-3);
    EXPECT_EQ(strip.g_m, 0); // a coplanar option the type does not take
    p[static_cast<std::size_t>(input_id::h_above)] = 0.3e-3;
    // Once a height is given it wins over h, for the single stripline as for the pair.
    EXPECT_EQ(section_of(line_type_of(lines::line_type::stripline), p).h_above_m, 0.3e-3);
    EXPECT_EQ(section_of(line_type_of(lines::line_type::coupled_stripline), p).h_above_m, 0.3e-3);
    const lines::line_section micro = section_of(line_type_of(lines::line_type::microstrip), p);
    EXPECT_EQ(micro.type, lines::line_type::microstrip);
    // The point still holds 0.3e-3 for h_above and 0.15e-3 for s. Both must come out as 0, or a
    // microstrip would carry dimensions it does not have.
    EXPECT_EQ(micro.h_above_m, 0);
    EXPECT_EQ(micro.s_m, 0);
    EXPECT_EQ(micro.w_m, 0.1e-3);
    EXPECT_EQ(section_of(line_type_of(lines::line_type::cpw), p).g_m, 0.05e-3);
}
