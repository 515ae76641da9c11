// Each signal layer's line of a board: its type, its reference planes (the neighbours, or
// the nearest of --planes), its heights as exact sums of the layers between, the mask of an
// outer layer, and the dielectric's mean where the layers around a strip differ.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/board_lines.hpp"
#include "formats/board_toml.hpp"
#include "formats/kicad_board.hpp"

namespace {

using namespace mline;

board_stackup four_layer() {
    std::ifstream in(std::string(MLINE_GOLDEN_DIR) + "/../board/four_layer.toml");
    std::stringstream text;
    text << in.rdbuf();
    auto b = read_board_toml(text.str(), "four_layer.toml", {});
    return std::get<board_stackup>(b);
}

std::vector<board_line> lines_of(const board_stackup& b, const std::vector<std::string>& planes) {
    auto r = board_lines(b, planes);
    if (auto* e = std::get_if<std::string>(&r)) ADD_FAILURE() << *e;
    return std::get<std::vector<board_line>>(r);
}

TEST(BoardLines, OuterLayersAreMaskedMicrostripsAndInnerOnesOffsetStriplines) {
    const board_stackup b = four_layer();
    const std::vector<board_line> all = lines_of(b, {});
    ASSERT_EQ(all.size(), 4u);
    EXPECT_TRUE(all[0].outer);
    EXPECT_EQ(line_type_name(all[0], true), "coupled-microstrip");
    EXPECT_EQ(line_description(all[0]), "masked microstrip");
    EXPECT_EQ(all[0].mask->layer, "F.Mask");
    EXPECT_EQ(all[3].mask->layer, "B.Mask"); // the bottom's mask lies below it
    EXPECT_EQ(b.layers[*all[3].plane_above].name, "In2.Cu");
    EXPECT_EQ(length_text(all[0].h), "0.2mm");
    EXPECT_EQ(all[0].er, 4.4); // one material: its own values, untouched
    EXPECT_EQ(line_type_name(all[1], false), "stripline");
    EXPECT_EQ(line_description(all[1]), "offset stripline");
    EXPECT_EQ(length_text(all[1].h), "1.065mm");
    EXPECT_EQ(length_text(all[1].h_above), "0.2mm");

    // With the inner layers as planes the outer lines remain; their planes are the same.
    const std::vector<board_line> outer = lines_of(b, {"In1.Cu", "In2.Cu"});
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_EQ(b.layers[outer[1].layer].name, "B.Cu");
}

TEST(BoardLines, APlaneFartherAwayIsReachedOverTheCopperBetween) {
    // The six-layer board with In1.Cu and In4.Cu as planes: In2.Cu reaches In4.Cu over two
    // prepreg sublayers, In3.Cu's copper and a core.
    std::ifstream in(std::string(MLINE_GOLDEN_DIR) + "/../board/six_layer.kicad_pcb");
    std::stringstream text;
    text << in.rdbuf();
    const board_stackup b = std::get<board_stackup>(read_kicad_board(text.str(), "six"));
    const std::vector<board_line> lines = lines_of(b, {"In1.Cu", "In4.Cu"});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(b.layers[lines[1].layer].name, "In2.Cu");
    EXPECT_EQ(length_text(lines[1].h), "0.7175mm");
    EXPECT_EQ(length_text(lines[1].h_above), "0.3mm");
    EXPECT_EQ(b.layers[*lines[2].plane_above].name, "In1.Cu");
    EXPECT_EQ(length_text(lines[2].h_above), "0.7175mm");
}

TEST(BoardLines, DifferentDielectricsTakeTheirParallelPlateMean) {
    // In1.Cu: 0.2 mm of εr 4.4 (tanδ 0.02) above, 1.065 mm of 4.6 (0.018) below. The
    // capacitance per area of the two sides, ε/h each, is what the mean keeps, loss included.
    const std::vector<board_line> all = lines_of(four_layer(), {});
    const double ha = 0.2e-3, hb = 1.065e-3;
    const double c = 4.4 / ha + 4.6 / hb;
    const double g = 4.4 * 0.02 / ha + 4.6 * 0.018 / hb;
    EXPECT_NEAR(all[1].er * (1 / ha + 1 / hb), c, 1e-12 * c);
    EXPECT_NEAR(all[1].er * all[1].tand * (1 / ha + 1 / hb), g, 1e-12 * g);
    ASSERT_EQ(all[1].notes.size(), 1u);
    EXPECT_NE(all[1].notes[0].find("In1.Cu: the dielectrics around it differ (er 4.4 to 4.6)"),
              std::string::npos);
}

TEST(BoardLines, RefusesPlanesThatCannotHoldTheLines) {
    const board_stackup b = four_layer();
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"In1.Cu", "Gnd"},
         "{planes} Gnd: no copper layer of four_layer.toml (they are F.Cu, In1.Cu, In2.Cu, B.Cu)"},
        {{"core"},
         "{planes} core: no copper layer of four_layer.toml (they are F.Cu, In1.Cu, "
         "In2.Cu, B.Cu)"},
        {{"In1.Cu"}, "In2.Cu: no reference plane below it among {planes}"},
        {{"F.Cu", "In1.Cu", "In2.Cu", "B.Cu"},
         "{planes}: every copper layer is a plane; no line is left"},
    };
    for (const auto& [planes, message] : cases) {
        auto r = board_lines(b, planes);
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << message;
        EXPECT_EQ(std::get<std::string>(r), message);
    }
}

} // namespace
