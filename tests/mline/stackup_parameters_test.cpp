// A stackup file's [parameters] and expressions: a file with expressions gives the very
// cross-section (and solution) of its twin with the values written out; what cannot be
// evaluated (an unknown name, a cycle, a syntax error, a length without its unit) is refused
// at its line; a parameter set from outside moves what is defined from it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fields/field_solution.hpp"
#include "formats/stackup_file.hpp"

namespace {

using namespace mline;

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper, and the test would run on.
#define SKIP_WITHOUT_EXPRESSIONS()                                                                 \
    if (!expressions_available()) GTEST_SKIP() << "this build has no muparser"

// A pair over a plane, its strips placed from w and s; `values` replaces the conductors' x.
std::string pair_file(const std::string& parameters, const std::string& x_p, const std::string& x_n,
                      const std::string& width = "\"w\"") {
    return parameters +
           "[[layer]]\n"
           "thickness = \"0.1mm\"\n"
           "er = \"er_core\"\n"
           "[bottom_plane]\n"
           "[mask]\n"
           "thickness = \"t/2 + 2um\"\n"
           "[[conductor]]\n"
           "name = \"p\"\n"
           "x = " +
           x_p + "\nwidth = " + width +
           "\ny = \"0.1mm\"\n"
           "thickness = \"t\"\n"
           "[[conductor]]\n"
           "name = \"n\"\n"
           "x = " +
           x_n + "\nwidth = " + width + "\ny = \"0.1mm\"\nthickness = \"t\"\n";
}

const std::string parameters = "[parameters]\n"
                               "w = \"0.12mm\"\n"
                               "s = \"0.15mm\"\n"
                               "t = \"1.4mil\"\n"
                               "er_core = 4.2\n";

// Seventeen significant digits bring a double back to the same bits when it is read again, which
// the comparison of the twins rests on. The longest such text is 24 characters, well within the
// buffer.
std::string metres(double x) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", x);
    return b;
}

// ADD_FAILURE records the message but does not return, and an ASSERT cannot be used in a function
// that returns a value. On an error the std::get below then throws, which ends the test after the
// message is recorded.
fields::cross_section read(const std::string& text) {
    auto r = read_stackup(text, "f.toml");
    if (auto* e = std::get_if<parse_error>(&r)) ADD_FAILURE() << e->message << "\n" << text;
    return std::get<fields::cross_section>(r);
}

// The sizes are compared first so that memcmp cannot read past the smaller matrix. Comparing bytes
// is stricter than ==, since it tells 0.0 from -0.0.
bool same_bits(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b) {
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), sizeof(double) * static_cast<std::size_t>(a.size())) ==
               0;
}

TEST(StackupParameters, AnExpressionFileEqualsItsWrittenOutTwinToTheLastBit) {
    SKIP_WITHOUT_EXPRESSIONS();
    const fields::cross_section with_expressions =
        read(pair_file(parameters, "\"-(s/2 + w)\"", "\"s/2\""));
    // The twin: every value computed here, independently, and written in metres.
    const double w = 0.12e-3, s = 0.15e-3, t = 1.4 * 25.4e-6;
    // The formulas keep the grouping of the file's expressions, as another order of operations
    // could round the last bit differently. The values are -0.195 mm and 0.075 mm for the two x,
    // and 35.56/2 + 2 = 19.78 um for the mask.
    const std::string twin_text =
        "[[layer]]\nthickness = \"0.1mm\"\ner = 4.2\n[bottom_plane]\n[mask]\nthickness = " +
        metres(t / 2 + 2e-6) + "\n[[conductor]]\nname = \"p\"\nx = " + metres(-(s / 2 + w)) +
        "\nwidth = " + metres(w) + "\ny = \"0.1mm\"\nthickness = " + metres(t) +
        "\n[[conductor]]\nname = \"n\"\nx = " + metres(s / 2) + "\nwidth = " + metres(w) +
        "\ny = \"0.1mm\"\nthickness = " + metres(t) + "\n";
    const fields::cross_section twin = read(twin_text);
    ASSERT_EQ(with_expressions.conductors.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const fields::conductor &a = with_expressions.conductors[i], &b = twin.conductors[i];
        EXPECT_EQ(std::memcmp(&a.x_left_m, &b.x_left_m, sizeof(double)), 0) << i;
        EXPECT_EQ(std::memcmp(&a.width_m, &b.width_m, sizeof(double)), 0) << i;
        EXPECT_EQ(std::memcmp(&a.thickness_m, &b.thickness_m, sizeof(double)), 0) << i;
    }
    // Each cross-section gets a solution of its own, so equal matrices also need the solver to
    // repeat itself to the bit on equal input.
    const fields::field_solution x(with_expressions), y(twin);
    const fields::rlgc a = x.at(1e9), b = y.at(1e9);
    EXPECT_TRUE(same_bits(a.c_f_per_m, b.c_f_per_m));
    EXPECT_TRUE(same_bits(a.l_h_per_m, b.l_h_per_m));
    EXPECT_TRUE(same_bits(a.r_ohm_per_m, b.r_ohm_per_m));
    EXPECT_TRUE(same_bits(a.g_s_per_m, b.g_s_per_m));
}

// Lengths and plain numbers are told apart by their values when every length doubles:
// functions of lengths that are lengths pass, a unitless term beside a length does not.
TEST(StackupParameters, LengthsStayLengths) {
    SKIP_WITHOUT_EXPRESSIONS();
    // Doubling every length, the literals with a unit included, explains each row. In w*s/1mm the
    // factors are 2*2/2 = 2, so it is a length; w/s stays at 0.8, a plain number; w + 0.1 goes
    // from 0.10012 to 0.10024, which is neither. exp(w/1mm) keeps its argument of 0.12, so its
    // product with 1mm doubles, while exp(w) itself changes and spoils the product. Zero can mark
    // a refusal because no accepted width is 0.
    const struct {
        const char* width;
        double metres; // 0: refused
    } cases[] = {
        {"\"sqrt(w*s)\"", std::sqrt(0.12e-3 * 0.15e-3)},
        {"\"min(w, s) * (er_core/4.2)\"", 0.12e-3},
        {"\"2*w - 0.12mm\"", 2 * 0.12e-3 - 0.12e-3},
        {"\"w^2/s\"", 0.12e-3 * 0.12e-3 / 0.15e-3},
        {"\"w > s ? w : s\"", 0.15e-3},
        {"\"0.12mm\"", 0.12e-3},
        {"\"w + 0.1\"", 0},
        {"\"w*s/1mm\"", 0.12e-3 * 0.15e-3 / 1e-3},
        {"\"w/s\"", 0},
        {"\"exp(w/1mm)*1mm\"", std::exp(0.12) * 1e-3},
        {"\"exp(w)*1mm\"", 0},
    };
    for (const auto& c : cases) {
        const auto r =
            read_stackup(pair_file(parameters, "\"-0.3mm\"", "\"0.3mm\"", c.width), "f.toml");
        if (c.metres == 0) {
            EXPECT_TRUE(std::holds_alternative<parse_error>(r)) << c.width;
            continue;
        }
        // The streamed text is evaluated only when the assertion fails, and then the variant holds
        // the error, so this std::get does not throw on success.
        ASSERT_TRUE(std::holds_alternative<fields::cross_section>(r))
            << c.width << ": " << std::get<parse_error>(r).message;
        // A few units in the last place are allowed here, because the expected value may be
        // rounded in another order than the evaluator's.
        EXPECT_DOUBLE_EQ(std::get<fields::cross_section>(r).conductors[0].width_m, c.metres)
            << c.width;
    }
}

TEST(StackupParameters, RefusesWhatCannotBeEvaluatedWithItsLine) {
    SKIP_WITHOUT_EXPRESSIONS();
    // Sound positions, for the cases whose error lies in the width or in the parameters.
    const std::string p = "\"-(s/2 + w)\"", n = "\"s/2\"";
    const struct {
        std::string text;
        const char* message; // after "f.toml:"
    } cases[] = {
        {pair_file(parameters, "\"-(s/2 + q)\"", n),
         "14: [[conductor]] p x \"-(s/2 + q)\": unknown name 'q' (did you mean w?); the "
         "parameters are w, s, t, er_core"},
        {pair_file(parameters, "\"-(s/2 + w\"", n),
         "14: [[conductor]] p x \"-(s/2 + w\": a parenthesis is not closed"},
        {pair_file(parameters, "\"s/2 +* w\"", n),
         "14: [[conductor]] p x \"s/2 +* w\": syntax error near '*'"},
        {pair_file(parameters, "\"s/2 + 2 mm\"", n),
         "14: [[conductor]] p x \"s/2 + 2 mm\": unknown name 'mm' (a unit is written next to its "
         "number, as 2mm)"},
        {pair_file(parameters, "\"s/2 + 1\"", n),
         "14: [[conductor]] p x \"s/2 + 1\" is neither a length nor a plain number: a number "
         "added to a length needs a unit"},
        {pair_file(parameters, "\"s/w\"", n),
         "14: [[conductor]] p x \"s/w\" is a plain number, not a length: a length carries its "
         "unit, as 0.1mm"},
        {pair_file(parameters, "\"s/2 + 1km\"", n),
         "14: [[conductor]] p x \"s/2 + 1km\": unknown unit 'km' in '1km' (did you mean mm? the "
         "base unit is m)"},
        {pair_file(parameters, "\"tanh(s)\"", n),
         "14: [[conductor]] p x \"tanh(s)\" is neither a length nor a plain number: a number "
         "added to a length needs a unit"},
        {pair_file(parameters, "\"cosh2(s)\"", n),
         "14: [[conductor]] p x \"cosh2(s)\": unknown function 'cosh2' (did you mean cosh?)"},
        {pair_file(parameters, p, n, "\"-w\""),
         "15: [[conductor]] p width -0.00012 m: a size must lie between 1 nm and 1 m"},
        {pair_file(parameters, p, n, "\"1mm/(s - s)*1mm\""),
         "15: [[conductor]] p width must be a finite number"},
        // The parameters themselves: a cycle, a bad name, a value that is no number.
        {pair_file("[parameters]\nw = \"s\"\ns = \"2*t\"\nt = \"w/2\"\ner_core = 4\n", p, n),
         "2: [parameters]: a cycle, w -> s -> t -> w: a parameter cannot be defined from itself"},
        {pair_file("[parameters]\nw = \"w\"\ns = 1\nt = 1\ner_core = 4\n", p, n),
         "2: [parameters]: a cycle, w -> w: a parameter cannot be defined from itself"},
        {pair_file(parameters + "2w = \"1mm\"\n", p, n),
         "6: [parameters] 2w: a parameter's name begins with a letter and holds letters, digits "
         "and '_'"},
        {pair_file(parameters + "u = true\n", p, n),
         "6: [parameters] u must be a number or a string, as \"0.1mm\" or \"2*w\""},
        {pair_file(parameters + "u = \"w + 1\"\n", p, n),
         "6: [parameters] u \"w + 1\" is neither a length nor a plain number: a number added to "
         "a length needs a unit"},
        {pair_file(parameters + "u = \"_pi*w\"\n", p, n),
         "6: [parameters] u \"_pi*w\": the name '_pi' begins with '_'; a name begins with a "
         "letter"},
        {pair_file(parameters + "u = \"w\\u0001\"\n", p, n),
         "6: [parameters] u \"w\x01\": unexpected character '\\x01'"},
        {pair_file(parameters + "u = \"" + std::string(1001, '1') + "\"\n", p, n),
         "6: [parameters] u \"1111111111111111111111111111111111111111111111111111111111111...\": "
         "an "
         "expression may hold at most 1000 characters"},
    };
    for (const auto& c : cases) {
        const auto r = read_stackup(c.text, "f.toml");
        ASSERT_TRUE(std::holds_alternative<parse_error>(r)) << c.text;
        // The whole message is compared, so any change of wording, quoting or line number in the
        // reader must be made here as well.
        EXPECT_EQ(std::get<parse_error>(r).message, std::string("f.toml:") + c.message) << c.text;
    }
}

TEST(StackupParameters, ASetParameterMovesWhatFollowsIt) {
    SKIP_WITHOUT_EXPRESSIONS();
    // The parsed model is kept instead of a finished cross-section, so that it can be evaluated
    // several times with different settings.
    const auto parsed = parse_stackup(pair_file(parameters, "\"-(s/2 + w)\"", "\"s/2\""), "f.toml");
    ASSERT_TRUE(std::holds_alternative<stackup_model>(parsed));
    const stackup_model& m = std::get<stackup_model>(parsed);
    // The names come in the order of the file, which makes index 0 below w, a length by its unit,
    // and index 3 er_core, a bare number.
    ASSERT_EQ(m.parameter_names(), (std::vector<std::string>{"w", "s", "t", "er_core"}));
    EXPECT_EQ(m.parameters()[0].kind, dimension::length);
    EXPECT_EQ(m.parameters()[3].kind, dimension::plain);
    const std::size_t s = *m.find_parameter("s");
    // Doubling s from 0.15 to 0.3 mm moves the left edge of n from 0.075 to 0.15 mm and that of p
    // from -0.195 to -0.27 mm. A setting counts for its own call only: the last check passes none
    // and must find 0.075 mm again.
    const parameter_setting wide[] = {{s, 0.3e-3, true}};
    const auto cs = m.cross_section_at(wide);
    ASSERT_TRUE(std::holds_alternative<fields::cross_section>(cs));
    EXPECT_EQ(std::get<fields::cross_section>(cs).conductors[1].x_left_m, 0.3e-3 / 2);
    EXPECT_EQ(std::get<fields::cross_section>(cs).conductors[0].x_left_m, -(0.3e-3 / 2 + 0.12e-3));
    // A value that takes a size out of its range is the file's error at the line.
    const parameter_setting negative[] = {{*m.find_parameter("w"), -1e-4, true}};
    // Ranges are checked on every evaluation, not just when the file is parsed: the file was
    // accepted with w = 0.12 mm, and the error still carries the line of the width that uses w.
    const auto bad = m.cross_section_at(negative);
    ASSERT_TRUE(std::holds_alternative<parse_error>(bad));
    EXPECT_EQ(std::get<parse_error>(bad).message,
              "f.toml:15: [[conductor]] p width -1e-04 m: a size must lie between 1 nm and 1 m");
    // The file's own values again.
    EXPECT_EQ(std::get<fields::cross_section>(m.cross_section_at()).conductors[1].x_left_m,
              0.15e-3 / 2);
}

// Without muparser a file with expressions says why it cannot be read; its numbers still are.
TEST(StackupParameters, ABuildWithoutTheLibrarySaysSo) {
    // The reverse of the macro's condition, so this test runs just where the others are skipped.
    if (expressions_available()) GTEST_SKIP() << "this build has muparser";
    const auto r = read_stackup(pair_file(parameters, "\"-(s/2 + w)\"", "\"s/2\""), "f.toml");
    ASSERT_TRUE(std::holds_alternative<parse_error>(r));
    EXPECT_EQ(std::get<parse_error>(r).message,
              "f.toml:1: [parameters]: parameters need a build of mline with muparser (this one "
              "has none)");
}

} // namespace
