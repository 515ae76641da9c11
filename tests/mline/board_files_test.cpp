// The board readers: a board TOML file, a KiCad board's stackup (S-expressions, millimetres,
// sublayers, KiCad's defaults) and a KiCad project's net classes. Each refuses what it cannot
// take at the line that says it, and the S-expression reader refuses nesting and sizes past
// its limits without recursing or holding more than the parts it keeps.
#include <gtest/gtest.h>

#include <string>

#include "engine/inputs/materials_file.hpp"
#include "engine/inputs/toml_text.hpp"
#include "formats/board_toml.hpp"
#include "formats/kicad_board.hpp"
#include "formats/kicad_project.hpp"
#include "formats/sexpr.hpp"
#include "formats/stackup_file.hpp"

namespace {

using namespace mline;

std::vector<substrate> presets() {
    return std::get<std::vector<substrate>>(substrates_with(std::nullopt));
}

// Two copper layers around one dielectric; a case replaces the dielectric's lines.
std::string two_layers(const std::string& dielectric) {
    return "[[layer]]\n"            // 1
           "name = \"top\"\n"       // 2
           "type = \"copper\"\n"    // 3
           "thickness = \"35um\"\n" // 4
           "[[layer]]\n"            // 5
           "name = \"core\"\n"      // 6
           + dielectric +           // 7 on
           "\n[[layer]]\n"
           "name = \"bottom\"\n"
           "type = \"copper\"\n"
           "thickness = \"1oz\"\n";
}

struct bad_case {
    std::string text;
    const char* message; // after "b.toml:"
};

TEST(BoardToml, RefusesWhatIsNoBoardWithTheLine) {
    const bad_case cases[] = {
        {two_layers("type = \"core\"\nthickness = \"1mm\""),
         "5: layer core: needs er (or a material that mline materials lists)"},
        {two_layers("type = \"core\"\nthickness = \"1mm\"\nmaterial = \"unobtainium\""),
         "5: layer core: needs er ('unobtainium' is no substrate preset)"},
        {two_layers("type = \"cor\"\nthickness = \"1mm\"\ner = 4"),
         "7: layer core type 'cor': copper, dielectric, core, prepreg or mask (did you mean "
         "core?)"},
        {two_layers("type = \"core\"\nthickness = \"1\"\ner = 4"),
         "8: layer core thickness \"1\" has no unit: a length needs one, as \"1mm\" (a number "
         "without quotes is in metres)"},
        {two_layers("type = \"core\"\nthickness = \"0mm\"\ner = 4"),
         "5: layer core: thickness 0 m: a dielectric's lies between 1 nm and 1 m"},
        {two_layers("type = \"core\"\nthickness = \"1mm\"\ner = 0.5"),
         "5: layer core: er 0.5: the relative permittivity must lie between 1 and 10000"},
        {two_layers("type = \"core\"\nthickness = \"1mm\"\ner = 4\ntand = 1"),
         "5: layer core: tand 1: the loss tangent must be at least 0 and below 1"},
        {two_layers("type = \"core\"\nthickness = \"1mm\"\ner = nan"),
         "9: layer core er must be a finite number"},
        {two_layers("type = \"core\"\nthickness = \"1mm\"\ner = 4\nepsilon = 4"),
         "10: [[layer]] 2: unknown key 'epsilon'; the keys are name, type, thickness, material, "
         "er and tand"},
        {two_layers("type = \"copper\"\nthickness = \"1mm\"\ner = 4"),
         "9: layer core: a copper layer has no er"},
        {"[[layer]]\nname = \"a\"\ntype = \"copper\"\nthickness = \"35um\"\n"
         "[[layer]]\nname = \"a\"\ntype = \"copper\"\nthickness = \"35um\"\n",
         "5: layer a: named twice"},
        {"finish = \"ENIG\"\n",
         "1: the board needs its layers, [[layer]] tables from the top down"},
        {"[[layer]\n", "1: Error while parsing table header: expected ']', saw '\\n'"},
    };
    for (const bad_case& c : cases) {
        const auto r = read_board_toml(c.text, "b.toml", presets());
        ASSERT_TRUE(std::holds_alternative<parse_error>(r)) << c.message;
        EXPECT_EQ(std::get<parse_error>(r).message, std::string("b.toml:") + c.message);
    }
}

TEST(BoardToml, APresetGivesTheMaterialAndLengthsStayExactDecimals) {
    const auto r = read_board_toml(two_layers("type = \"core\"\nthickness = \"0.1mm\"\n"
                                              "material = \"FR-4\"\ntand = 0.01"),
                                   "b.toml", presets());
    ASSERT_TRUE(std::holds_alternative<board_stackup>(r)) << std::get<parse_error>(r).message;
    const board_stackup& b = std::get<board_stackup>(r);
    ASSERT_EQ(b.layers.size(), 3u);
    const std::vector<substrate> all = presets();
    const substrate* fr4 = find_substrate(all, "fr-4");
    ASSERT_NE(fr4, nullptr);
    EXPECT_EQ(b.layers[1].er, fr4->er);
    EXPECT_EQ(b.layers[1].tand, 0.01); // the layer's own over the preset's
    EXPECT_EQ(b.layers[2].thickness.m, 35e-6);
    // 0.1 mm + 35 um + 35 um is the decimal 0.17 mm, and its text reads back as it.
    EXPECT_EQ(length_text(sum_lengths(
                  {b.layers[0].thickness, b.layers[1].thickness, b.layers[2].thickness})),
              "0.17mm");
}

// A KiCad stackup as KiCad writes it, with one prepreg of two sublayers and a core without
// its loss tangent.
const char* kicad_text = R"((kicad_pcb (version 20221018) (generator pcbnew)
  (general (thickness 1.6))
  (setup
    (stackup
      (layer "F.SilkS" (type "Top Silk Screen"))
      (layer "F.Mask" (type "Top Solder Mask") (thickness 0.01))
      (layer "F.Cu" (type "copper") (thickness 0.035))
      (layer "dielectric 1" (type "prepreg") (thickness 0.1) (material "FR4") (epsilon_r 4.2)
        (loss_tangent 0.02) addsublayer (thickness 0.12) (material "FR4") (epsilon_r 4.3)
        (loss_tangent 0.02))
      (layer "B.Cu" (type "copper") (thickness 0.035))
      (copper_finish "HAL lead-free")
      (dielectric_constraints no)))
  (net 0 "")
  (segment (start 1 2) (end 3 4) (width 0.2) (layer "F.Cu") (net 0)))
)";

TEST(KicadBoard, ReadsTheStackupInMillimetresWithSublayersAndKiCadsDefaults) {
    const auto r = read_kicad_board(kicad_text, "b.kicad_pcb");
    ASSERT_TRUE(std::holds_alternative<board_stackup>(r)) << std::get<parse_error>(r).message;
    const board_stackup& b = std::get<board_stackup>(r);
    std::vector<std::string> names;
    for (const board_layer& l : b.layers)
        names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"F.Mask", "F.Cu", "dielectric 1/1", "dielectric 1/2",
                                               "B.Cu"}));
    EXPECT_EQ(b.finish, "HAL lead-free");
    EXPECT_EQ(b.layers[2].thickness.m, 1e-4);
    EXPECT_EQ(b.layers[3].er, 4.3);
    EXPECT_EQ(b.layers[0].er, kicad_mask_er);
    EXPECT_EQ(b.layers[0].tand, kicad_mask_tand);
    ASSERT_EQ(b.notes.size(), 1u);
    EXPECT_EQ(b.notes[0], "b.kicad_pcb:6: layer F.Mask gives no epsilon_r or loss_tangent: it "
                          "takes KiCad's defaults er 3.3, tand 0");
}

TEST(KicadBoard, RefusesBadFilesWithTheLine) {
    const bad_case cases[] = {
        {"(kicad_pcb (setup (stackup (layer \"F.Cu\" (type \"copper\") (thickness 0.035))",
         "1: the list that begins here is not closed"},
        {"(kicad_pcb (version 1))", " no (setup (stackup ...)) in the board file: KiCad writes it "
                                    "once the board's physical stackup is set up (Board Setup, "
                                    "Physical Stackup)"},
        {"(kicad_pcb\n(setup (stackup\n(layer \"F.Cu\" (type \"copper\") (thickness thick)))))",
         "3: layer F.Cu thickness 'thick' is not a number of millimetres"},
        {"(kicad_pcb (setup (stackup (layer \"F.Cu\" (type \"copper\")))))",
         "1: layer F.Cu: no thickness"},
        {"(kicad_pcb (setup (stackup\n(layer \"c\" (type \"core\") (thickness 2000)))))",
         "2: layer c: thickness 2 m: a dielectric's lies between 1 nm and 1 m"},
        {"(kicad_pcb (a \"unclosed))", "1: the string that begins here is not closed"},
        {"(kicad_pcb))", "1: ')' without its '('"},
        {"(kicad_pcb) (kicad_pcb)", "1: a second expression after the file's list"},
        {"kicad_pcb", "1: text outside the file's list"},
        {std::string(200, '(') + std::string(200, ')'), "1: lists nested deeper than 100"},
    };
    for (const bad_case& c : cases) {
        const auto r = read_kicad_board(c.text, "b.kicad_pcb");
        ASSERT_TRUE(std::holds_alternative<parse_error>(r)) << c.message;
        EXPECT_EQ(std::get<parse_error>(r).message, std::string("b.kicad_pcb:") + c.message);
    }
}

TEST(Sexpr, KeepsOnlyThePathsAskedForAndCountsWhatItKeeps) {
    // A huge part outside the kept path costs nothing; a kept one past the cap is refused.
    std::string skipped = "(kicad_pcb (footprints";
    for (int k = 0; k < 200000; ++k)
        skipped += " (pad 1)";
    skipped += ") (setup (stackup (layer \"a\"))))";
    const auto kept = read_sexpr(skipped, "f", {{"kicad_pcb", "setup", "stackup"}});
    ASSERT_TRUE(std::holds_alternative<std::vector<sexpr>>(kept));
    const auto& lists = std::get<std::vector<sexpr>>(kept);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].head(), "stackup");
    ASSERT_NE(lists[0].find("layer"), nullptr);
    EXPECT_EQ(lists[0].find("layer")->items[1].text, "a");
    const auto capped =
        read_sexpr(skipped, "f", {{"kicad_pcb", "footprints"}}, sexpr_limits{100, 1000});
    ASSERT_TRUE(std::holds_alternative<parse_error>(capped));
    EXPECT_EQ(std::get<parse_error>(capped).message,
              "f:1: more than 1000 items in the parts read: not a board file this reader takes");
    // Strings keep their escapes' characters and count their lines.
    const auto quoted = read_sexpr("(a (b \"x\\\"y\\\\\nz\")\n(c))", "f", {{"a", "b"}, {"a", "c"}});
    ASSERT_TRUE(std::holds_alternative<std::vector<sexpr>>(quoted));
    const auto& q = std::get<std::vector<sexpr>>(quoted);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].items[1].text, "x\"y\\\nz");
    EXPECT_TRUE(q[0].items[1].quoted);
    EXPECT_EQ(q[1].line, 3);
}

TEST(KicadProject, ReadsTheNetClassesInMillimetresAndRefusesBadJsonWithTheLine) {
    board_stackup b;
    const char* project = R"({"net_settings": {"classes": [
        {"name": "Default", "track_width": 0.2, "diff_pair_width": 0.1, "diff_pair_gap": 0.25},
        {"name": "Power", "track_width": 1.5}]}})";
    ASSERT_FALSE(read_kicad_project(project, "p.kicad_pro", b));
    ASSERT_EQ(b.classes.size(), 2u);
    EXPECT_EQ(b.classes[0].track_w.m, 2e-4);
    EXPECT_EQ(length_text(b.classes[0].pair_s), "0.25mm");
    EXPECT_EQ(b.classes[1].pair_w.m, 0);
    const auto e = read_kicad_project("{\n\"net_settings\": {\n\"classes\": [,]}}", "p", b);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message.substr(0, 4), "p:3:");
    const auto size = read_kicad_project(
        R"({"net_settings": {"classes": [{"name": "x", "track_width": -1}]}})", "p", b);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->message, "p: net class x: track_width must be a number of millimetres from "
                             "0 to 1000");
    // A number past a double's range (the fuzzer's find: nlohmann throws out_of_range, no
    // parse_error) and nesting deeper than any project's are refused too.
    const auto huge = read_kicad_project("{\"a\": 444e444}", "p", b);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->message.substr(0, 3), "p: ");
    const auto deep = read_kicad_project(
        "{\"a\":\n" + std::string(200, '[') + std::string(200, ']') + "}", "p", b);
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->message, "p:2: arrays and objects nested deeper than 100");
    // A project without net classes has none to add.
    board_stackup none;
    EXPECT_FALSE(read_kicad_project("{\"meta\": {}}", "p", none));
    EXPECT_TRUE(none.classes.empty());
}

} // namespace

namespace {

using namespace mline;

// toml++ reaches undefined behaviour on some characters beyond ASCII (the fuzzer's finds:
// U+FEF3 before a key, U+048A in a string after a malformed value), so every TOML reader
// hands it ASCII text of the same values: escapes in strings, '?' in comments, and a refusal
// at its line elsewhere, where TOML allows none.
TEST(TomlText, TooPlusPlusSeesAsciiTextOfTheSameValues) {
    const std::pair<std::string, int> refused[] = {
        {"\xEF\xBB\xB3loss_to ", 1},         {"a = 1\nb = 2 \xC3\xA9\n", 2},
        {"a = \"\xCE\xB5r\" \xCE\xB5\n", 1}, {"a = \'\'\'\n\xCE\xB5\n\'\'\' \xCE\xB5", 3},
        {"a = \"x\\\"\" \xC2\xA1", 1},       {"a = \"\xCE\"", 1}, // not UTF-8
        {"a = \"\\\xCE\xB5\"", 1},                                // no escape
    };
    for (const auto& [text, line] : refused) {
        const auto r = ascii_toml_text(text);
        ASSERT_TRUE(std::holds_alternative<toml_text_fault>(r)) << text;
        EXPECT_EQ(std::get<toml_text_fault>(r).line, line) << text;
    }
    // A backslash at the very end (a fuzzer's find) is toml++'s to refuse.
    EXPECT_EQ(std::get<std::string>(ascii_toml_text("a = \"\xC2\xA1\\")), "a = \"\\u00A1\\");
    EXPECT_TRUE(std::holds_alternative<parse_error>(read_board_toml("a = \"\xC2\xA1\\", "b", {})));
    // The values read from the ASCII text are those of the original.
    const std::string text = "# \xCE\xB5r of the core\n"
                             "a = \"\xCE\xB5r \\\\ \xF0\x9F\x99\x82\"\n"
                             "b = '35\xC2\xB5m \\ \"x\"'\n"
                             "c = \'\'\'\n\xCE\xBC \\n\'\'\'\n"
                             "d = 'plain \\'\n";
    const auto r = read_substrates(
        "[x]\ner = 4\ntand = 0\nf = \"1GHz\"\ndescription = \"\xCE\xB5\"\n", "m.toml");
    ASSERT_TRUE(std::holds_alternative<std::vector<substrate>>(r));
    EXPECT_EQ(std::get<std::vector<substrate>>(r).at(0).description, "\xCE\xB5");
    const auto ascii = ascii_toml_text(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(ascii));
    EXPECT_EQ(std::get<std::string>(ascii), "# ?r of the core\n"
                                            "a = \"\\u03B5r \\\\ \\U0001F642\"\n"
                                            "b = \"35\\u00B5m \\\\ \\\"x\\\"\"\n"
                                            "c = \"\"\"\n\\u03BC \\\\n\"\"\"\n"
                                            "d = 'plain \\'\n");
    const std::string message = "1: a character beyond ASCII outside a string or a comment: "
                                "TOML allows it only in those";
    const std::string bad = "\xEF\xBB\xB3loss_to ";
    EXPECT_EQ(std::get<parse_error>(read_board_toml(bad, "b.toml", {})).message,
              "b.toml:" + message);
    EXPECT_EQ(std::get<parse_error>(read_substrates(bad, "m.toml")).message, "m.toml:" + message);
    EXPECT_EQ(std::get<parse_error>(read_stackup(bad, "s.toml")).message, "s.toml:" + message);
    // The second find: the string after a malformed value is escaped, and toml++ says why.
    const auto second = read_board_toml("thickness =-l3.=@\"2\xD2\x8Aml", "b.toml", {});
    ASSERT_TRUE(std::holds_alternative<parse_error>(second));
    EXPECT_EQ(std::get<parse_error>(second).message.substr(0, 9), "b.toml:1:");
}

} // namespace
