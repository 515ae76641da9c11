// The stackup reader refuses what it cannot take at the line that says it: a value that is
// not finite or not a board's (er 1e308, a kilometre), a length without its unit, a
// conductor name that cannot be a part of a key, and names whose keys would collide.
#include <gtest/gtest.h>

#include <string>

#include "formats/stackup_file.hpp"

namespace {

using namespace mline;

// One layer over a plane and a strip; a case replaces one of its lines or adds conductors.
std::string stackup(const std::string& layer_er = "er = 4.4",
                    const std::string& width = "width = \"0.2mm\"", const std::string& more = "") {
    return "[[layer]]\n"             // 1
           "thickness = \"0.5mm\"\n" // 2
           + layer_er +
           "\n"               // 3
           "[bottom_plane]\n" // 4
           "[[conductor]]\n"  // 5
           "name = \"a\"\n"   // 6
           "x = \"-0.1mm\"\n" // 7
           + width +
           "\n"              // 8
           "y = \"0.5mm\"\n" // 9
           + more;           // 10 on
}

// A strip of that name beside the others, at x = offset mm, from line 10 on (six lines each).
std::string strip(const std::string& name, int offset_mm, const std::string& extra = "") {
    return "[[conductor]]\nname = \"" + name + "\"\nx = \"" + std::to_string(offset_mm) +
           "mm\"\nwidth = \"0.2mm\"\ny = \"0.5mm\"\n" + extra + "\n";
}

struct bad_case {
    std::string text;
    const char* message; // after "f.toml:"
};

TEST(StackupFile, RefusesWhatIsNotABoardWithTheLine) {
    const bad_case cases[] = {
        // Values that are not finite, or not a board's.
        {stackup("er = 1e308"),
         "3: [[layer]] 1 er 1e+308: the relative permittivity must lie between 1 and 10000"},
        {stackup("er = inf"), "3: [[layer]] 1 er must be a finite number"},
        {stackup("er = 0.5"),
         "3: [[layer]] 1 er 0.5: the relative permittivity must lie between 1 and 10000"},
        {stackup("er = 4\ntand = nan"), "4: [[layer]] 1 tand must be a finite number"},
        {stackup("er = 4\ntand = 1"),
         "4: [[layer]] 1 tand 1: the loss tangent must be at least 0 and below 1"},
        {stackup("er = 4", "width = 1e3"),
         "8: [[conductor]] a width 1000 m: a size must lie between 1 nm and 1 m"},
        {stackup("er = 4", "width = \"1e-12m\""),
         "8: [[conductor]] a width 1e-12 m: a size must lie between 1 nm and 1 m"},
        {stackup("er = 4", "width = \"0.2mm\"\nthickness = -1e-5"),
         "9: [[conductor]] a thickness -1e-05 m: a size must be 0 or lie between 1 nm and 1 m"},
        {stackup("er = 4", "width = \"0.2mm\"\nrho = 1e308"),
         "9: [[conductor]] a rho 1e+308 ohm*m: a resistivity must be 0 (a perfect conductor) "
         "or lie between 1e-10 and 1 ohm*m"},
        {stackup("er = 4", "width = \"0.2mm\"\netch_angle = \"0deg\""),
         "9: [[conductor]] a etch_angle 0 deg: an etch angle must lie in (0, 90] degrees"},
        {stackup("er = 4", "width = \"0.2mm\"", "[walls]\nleft = \"-2m\"\nright = \"1mm\"\n"),
         "11: [walls] left -2 m: a position must lie within 1 m of the origin"},
        {stackup("er = 4", "width = \"0.2mm\"", "[mask]\nthickness = \"0um\"\n"),
         "11: [mask] thickness 0 m: a size must lie between 1 nm and 1 m"},
        // A length in a string carries its unit, as on the command line; km is none.
        {stackup("er = 4", "width = \"0.2\""),
         "8: [[conductor]] a width \"0.2\" has no unit: a length needs one, as \"0.2mm\" (a "
         "number without quotes is in metres)"},
        {stackup("er = 4", "width = \"0.000001km\""),
         "8: [[conductor]] a width: unknown unit 'km' in '0.000001km' (did you mean mm? the base "
         "unit is m)"},
        // Names are a part of the keys: letters, digits, '_' and '-', and not empty.
        {stackup("er = 4", "width = \"0.2mm\"", strip("", 1)),
         "11: [[conductor]] 2: the name is empty"},
        {stackup("er = 4", "width = \"0.2mm\"", strip("b,c", 1)),
         "11: [[conductor]] 2: a name may hold only letters, digits, '_' and '-' (it is a part "
         "of the output's keys)"},
        {stackup("er = 4", "width = \"0.2mm\"", strip("b\\\"c", 1)),
         "11: [[conductor]] 2: a name may hold only letters, digits, '_' and '-' (it is a part "
         "of the output's keys)"},
        {stackup("er = 4", "width = \"0.2mm\"", strip("b c", 1)),
         "11: [[conductor]] 2: a name may hold only letters, digits, '_' and '-' (it is a part "
         "of the output's keys)"},
        {stackup("er = 4", "width = \"0.2mm\"", strip("a", 1)),
         "11: [[conductor]] 2: the name 'a' is taken"},
        // a with b_c and a_b with c both give c_a_b_c_f_per_m: the fourth name is refused.
        {stackup("er = 4", "width = \"0.2mm\"", strip("b_c", 1) + strip("a_b", 2) + strip("c", 3)),
         "23: [[conductor]] c: the names a_b and c join into the key part 'a_b_c', as a and b_c "
         "do: the output would hold a key twice; rename one"},
        // A strip's pair with itself is a key too: c_a_a_a_a_f_per_m from a_a and from a
        // with a_a_a.
        {stackup("er = 4", "width = \"0.2mm\"", strip("a_a", 1) + strip("a_a_a", 2)),
         "17: [[conductor]] a_a_a: the names a and a_a_a join into the key part 'a_a_a_a', as "
         "a_a and a_a do: the output would hold a key twice; rename one"},
    };
    for (const bad_case& c : cases) {
        const auto r = read_stackup(c.text, "f.toml");
        ASSERT_TRUE(std::holds_alternative<parse_error>(r)) << c.text;
        EXPECT_EQ(std::get<parse_error>(r).message, std::string("f.toml:") + c.message) << c.text;
    }
}

// What is refused above has its sound neighbours: numbers in metres, the units of a board,
// names with '-' and digits, and a ground conductor whose name only a signal's key could
// collide with (grounds are in no key).
TEST(StackupFile, TakesTheSoundNeighbours) {
    for (const std::string& text :
         {stackup("er = 10000", "width = 2e-4"), stackup("er = 1", "width = \"7.87mil\""),
          stackup("er = 4\ntand = 0.99", "width = \"200um\"\nrho = \"17.2nohm*m\""),
          stackup("er = 4", "width = \"0.2mm\"", strip("b-2", 1) + strip("B_3", 2)),
          stackup("er = 4", "width = \"0.2mm\"", strip("a_a", 1)), // a_a, a_a_a, a_a_a_a
          stackup("er = 4", "width = \"0.2mm\"",
                  strip("b", 1) + strip("a_b", 2, "role = \"ground\""))}) {
        const auto r = read_stackup(text, "f.toml");
        EXPECT_TRUE(std::holds_alternative<fields::cross_section>(r))
            << text << std::get<parse_error>(r).message;
    }
    EXPECT_EQ(signal_pair_key("a", "b_c"), "a_b_c");
}

} // namespace
