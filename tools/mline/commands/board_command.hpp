// mline board FILE: every signal layer's line of a board, from a board TOML file or a KiCad
// board (and the net classes of its project): the widths for the targets on each layer, and
// each net class's impedances. Each layer's line is run as the synthesize or analyze command
// of its line type would run it, from the same words, so that its row is that command's row.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/board_lines.hpp"
#include "engine/row.hpp"
#include "engine/warnings.hpp"
#include "tools/mline/files/output_sink.hpp"
#include "tools/mline/output/table_cells.hpp"

namespace mline {

struct board_request {
    std::string file;
    std::vector<std::string> planes; // --planes; empty: every copper layer a signal layer
    std::vector<double> z0{50}, zdiff{100};
    std::vector<double> s; // --s; empty: the net class's gap, else the layer's height
    std::string f;         // --f as the run takes it ("1GHz"), or empty
    bool field = true;     // --solver field (default) or closed
    std::string accuracy;  // --accuracy, or empty
    output_format format = output_format::table;
    unsigned threads = 1;
};

// The board of a TOML file or a .kicad_pcb (with the .kicad_pro beside it when there is
// one); a failure is status 2 naming the file and line.
std::variant<board_stackup, run_failure> load_board(const std::string& file);

// One line run of the board: a layer's target (class empty) or a net class's sizes on it.
struct board_job {
    std::size_t line = 0;   // in the board's lines
    std::string class_name; // a net class's row, or empty for a target's
    bool pair = false;
    bool synthesis = true;
    std::string target;             // for the table: "Z0 50", "Zdiff 100"
    std::vector<std::string> words; // the command's words: synthesize --line ...
    run_columns columns;            // of its run
    std::vector<row> rows;          // one
};

struct board_result {
    board_stackup board;
    std::vector<board_line> lines;
    std::vector<board_job> jobs;
};

// The board's lines run, every job's row in order; warnings go to warn (a failed row is
// one). A failure is status 2 (the file, --planes) before anything is run.
std::variant<board_result, run_failure> run_board(const board_request& q, run_warnings& warn);

} // namespace mline
