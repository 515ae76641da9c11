// mline board runs each layer's line as the synthesize or analyze command of its line type:
// every row it writes is the row of the explicit command made from the row's own inputs, cell
// for cell, and any thread count gives the same bytes. A board file too deep or too large
// for the reader is refused in bounded memory.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/address_limit.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace {

// A whole board by the field solver takes seconds, and several times that under the
// sanitizers on a loaded machine: the limit guards against a hang, not a slow run.
constexpr int field_timeout_s = 600;

const std::string board_dir = std::string(MLINE_GOLDEN_DIR) + "/../board/";

std::vector<std::string> csv_fields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (quoted && line[k] == '"' && k + 1 < line.size() && line[k + 1] == '"') {
            fields.back() += '"';
            ++k;
        } else if (line[k] == '"') {
            quoted = !quoted;
        } else if (line[k] == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += line[k];
        }
    }
    return fields;
}

// The CSV's rows as key-to-cell maps.
std::vector<std::map<std::string, std::string>> csv_rows(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::vector<std::map<std::string, std::string>> rows;
    const std::vector<std::string> keys = csv_fields(lines.at(0));
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::vector<std::string> cells = csv_fields(lines[n]);
        rows.emplace_back();
        for (std::size_t k = 0; k < keys.size() && k < cells.size(); ++k)
            rows.back()[keys[k]] = cells[k];
    }
    return rows;
}

// The command a board row stands for, written from the row's own inputs.
std::vector<std::string> explicit_command(const std::map<std::string, std::string>& row,
                                          const std::string& solver) {
    const bool synthesis = !row.at("z0_target_ohm").empty() || !row.at("z_diff_target_ohm").empty();
    std::vector<std::string> args{synthesis ? "synthesize" : "analyze",
                                  "--line",
                                  row.at("line"),
                                  "--solver",
                                  solver,
                                  "--format",
                                  "csv"};
    const std::pair<const char*, const char*> inputs[] = {{"h_m", "--h"},
                                                          {"h_above_m", "--h-above"},
                                                          {"er", "--er"},
                                                          {"tand", "--tand"},
                                                          {"t_m", "--t"},
                                                          {"mask_t_m", "--mask-t"},
                                                          {"mask_er", "--mask-er"},
                                                          {"mask_tand", "--mask-tand"},
                                                          {"s_m", "--s"},
                                                          {"z0_target_ohm", "--z0"},
                                                          {"z_diff_target_ohm", "--zdiff"}};
    for (const auto& [key, option] : inputs) {
        const auto cell = row.find(key);
        if (cell == row.end() || cell->second.empty()) continue;
        const std::string unit = std::string(key).ends_with("_m") ? "m" : "";
        args.insert(args.end(), {option, cell->second + unit});
    }
    if (!synthesis) args.insert(args.end(), {"--w", row.at("w_m") + "m"});
    return args;
}

struct board_case {
    std::vector<std::string> args;
    std::string solver;
};

TEST(BoardCommand, EachRowIsTheRowOfTheExplicitCommand) {
    const board_case cases[] = {
        {{"board", board_dir + "six_layer.kicad_pcb", "--planes", "In1.Cu,In4.Cu", "--zdiff",
          "90,100"},
         "field"},
        {{"board", board_dir + "four_layer.toml", "--solver", "closed", "--planes", "In1.Cu,In2.Cu",
          "--s", "0.15mm", "--z0", "45,50"},
         "closed"},
    };
    for (const board_case& c : cases) {
        program_options o{.args = c.args, .timeout_seconds = field_timeout_s};
        o.args.insert(o.args.end(), {"--format", "csv"});
        const program_result board = run_target_program(MLINE_BIN, o);
        ASSERT_EQ(board.exit_code(), 0) << board.err;
        const auto rows = csv_rows(board.out);
        ASSERT_GE(rows.size(), 6u);
        for (const auto& row : rows) {
            const std::vector<std::string> command = explicit_command(row, c.solver);
            std::string typed;
            for (const std::string& a : command)
                typed += a + " ";
            const program_result one = run_target_program(
                MLINE_BIN, {.args = command, .timeout_seconds = field_timeout_s});
            ASSERT_EQ(one.exit_code(), 0) << typed << "\n" << one.err;
            const auto own = csv_rows(one.out);
            ASSERT_EQ(own.size(), 1u) << typed;
            for (const auto& [key, cell] : own[0])
                EXPECT_EQ(row.at(key), cell) << row.at("layer") << " " << key << ": " << typed;
        }
    }
}

// Where the dielectrics around an inner strip differ its line takes their parallel-plate
// mean; the field solver on the layers as they are (analyze --stackup, from the bottom plane
// up) gives the impedance the board's width really has, within the 1 % mline(1) states.
struct layered_case {
    std::vector<std::string> board; // the board and its options
    std::string layer;
    std::string layers; // the stackup's [[layer]] tables, bottom up
    double y_mm;        // the strip's base over the bottom plane
};

TEST(BoardCommand, TheDielectricsMeanHoldsTheImpedanceWithinOnePercent) {
    const scratch_dir d("mline_board_layers");
    const auto layer = [](const char* name, const char* t, double er, double tand) {
        return "[[layer]]\nname = \"" + std::string(name) + "\"\nthickness = \"" + t +
               "\"\ner = " + std::to_string(er) + "\ntand = " + std::to_string(tand) + "\n";
    };
    const layered_case cases[] = {
        // Four layers: In1.Cu between 1.065 mm of core (4.6) and 0.2 mm of prepreg (4.4).
        {{board_dir + "four_layer.toml"},
         "In1.Cu",
         layer("core", "1.065mm", 4.6, 0.018) + layer("prepreg", "0.2175mm", 4.4, 0.02),
         1.065},
        // Six layers: In2.Cu over two prepregs (4.2), In3.Cu's copper and a core (4.5) to
        // In4.Cu, under a core (4.5) to In1.Cu.
        {{board_dir + "six_layer.kicad_pcb", "--planes", "In1.Cu,In4.Cu"},
         "In2.Cu",
         layer("core", "0.3mm", 4.5, 0.02) + layer("prepreg", "0.4175mm", 4.2, 0.02) +
             layer("core", "0.3175mm", 4.5, 0.02),
         0.7175},
    };
    for (const layered_case& c : cases) {
        program_options o{.args = {"board"}, .timeout_seconds = field_timeout_s};
        o.args.insert(o.args.end(), c.board.begin(), c.board.end());
        o.args.insert(o.args.end(), {"--format", "csv"});
        const program_result board = run_target_program(MLINE_BIN, o);
        ASSERT_EQ(board.exit_code(), 0) << board.err;
        int compared = 0; // the layer's line and its pair
        for (const auto& row : csv_rows(board.out)) {
            const auto net_class = row.find("class"); // only a board with classes has it
            if (row.at("layer") != c.layer ||
                (net_class != row.end() && !net_class->second.empty()))
                continue;
            const bool pair = row.at("line") == "coupled-stripline";
            const double w = std::stod(row.at("w_m")), t = std::stod(row.at("t_m"));
            const double s = pair ? std::stod(row.at("s_m")) : 0;
            std::string toml = c.layers + "[bottom_plane]\n[top_plane]\n";
            for (int k = 0; k < (pair ? 2 : 1); ++k) {
                const double x = pair ? (k == 0 ? -s / 2 - w : s / 2) : -w / 2;
                toml += "[[conductor]]\nname = \"s" + std::to_string(k) + "\"\nx = \"" +
                        std::to_string(x * 1e3) + "mm\"\nwidth = \"" + std::to_string(w * 1e3) +
                        "mm\"\ny = \"" + std::to_string(c.y_mm) + "mm\"\nthickness = \"" +
                        std::to_string(t * 1e6) + "um\"\n";
            }
            const std::string file = d.path(c.layer + (pair ? "_pair" : "") + ".toml");
            std::ofstream(file) << toml;
            const program_result solved = run_target_program(
                MLINE_BIN, {.args = {"analyze", "--stackup", file, "--format", "csv"},
                            .timeout_seconds = field_timeout_s});
            ASSERT_EQ(solved.exit_code(), 0) << solved.err;
            const auto modes = csv_rows(solved.out).at(0);
            const double z = std::stod(modes.at(pair ? "z_diff_ohm" : "z_mode1_ohm"));
            const double target = std::stod(row.at(pair ? "z_diff_target_ohm" : "z0_target_ohm"));
            EXPECT_NEAR(z, target, 0.01 * target) << c.layer << " " << row.at("line");
            ++compared;
        }
        EXPECT_EQ(compared, 2) << c.layer;
    }
}

TEST(BoardCommand, AnyThreadCountGivesTheSameBytes) {
    std::string first;
    for (const char* threads : {"1", "3", "8"}) {
        const program_result r = run_target_program(
            MLINE_BIN, {.args = {"board", board_dir + "six_layer.kicad_pcb", "--format", "json",
                                 "--zdiff", "85,100", "--threads", threads},
                        .timeout_seconds = field_timeout_s});
        ASSERT_EQ(r.exit_code(), 0) << r.err;
        if (first.empty()) first = r.out;
        EXPECT_EQ(r.out, first) << "--threads " << threads;
    }
    // Each object: layer, class and line before the keys of its command's own object.
    EXPECT_EQ(first.rfind("{\"layer\":\"F.Cu\",\"class\":\"\",\"line\":\"microstrip\",\"er\":", 0),
              0u)
        << first;
    EXPECT_NE(
        first.find("\n{\"layer\":\"B.Cu\",\"class\":\"USB\",\"line\":\"coupled-microstrip\","),
        std::string::npos);
}

TEST(BoardCommand, ADeepOrHugeBoardFileIsRefusedInBoundedMemory) {
    if (const char* why = address_limit_unavailable()) GTEST_SKIP() << why;
    const scratch_dir d("mline_board");
    // Nesting past the reader's depth, and a stackup of far more items than a board has, in
    // files of 15 MiB each: both refused at once, under an address space a full tree of
    // either would not fit in.
    const std::pair<std::string, std::string> files[] = {
        {"deep.kicad_pcb", "(kicad_pcb " + std::string(15u << 20, '(')},
        {"wide.kicad_pcb", ""},
    };
    std::string wide = "(kicad_pcb (setup (stackup";
    while (wide.size() < (15u << 20))
        wide += " (layer \"x\" (type \"copper\"))";
    const std::pair<std::string, std::string> expected[] = {
        {files[0].first, ":1: lists nested deeper than 100"},
        {files[1].first, ":1: more than 100000 items in the parts read"},
    };
    for (int k = 0; k < 2; ++k) {
        {
            std::ofstream out(d.path(files[k].first), std::ios::binary);
            out << (k == 0 ? files[0].second : wide + ")))");
        }
        program_options o{.args = {"board", d.path(files[k].first)}};
        o.address_space_limit = 256u << 20;
        const program_result r = run_target_program(MLINE_BIN, o);
        EXPECT_EQ(r.exit_code(), 2) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(d.path(files[k].first) + expected[k].second), std::string::npos)
            << r.err;
    }
}

} // namespace
