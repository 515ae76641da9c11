// The run of analyze, synthesize or sparams made from its options and checked, step by step,
// before anything is written: the words, the inputs, the materials, the line, the field
// solver's additions, the plots and the row count. The first step that fails ends the run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/inputs/run_inputs.hpp"
#include "engine/run_settings.hpp"
#include "tools/mline/cli/command_options.hpp"
#include "tools/mline/cli/field_solver_options.hpp"
#include "tools/mline/files/plot_file.hpp"
#include "tools/mline/plots/plot_controls.hpp"

namespace mline {

struct line_run {
    line_run(const command_options& options, command_id command)
        : options(options), command(command) {}

    const command_options& options;
    command_id command;
    run_inputs in;
    run_settings settings;
    std::vector<std::string> notes; // warnings about the inputs, said when they all pass
    const length_unit* bare_length = nullptr;
    plot_file_kind plot_kind = plot_file_kind::svg;
    plot_file_kind smith_kind = plot_file_kind::svg;
    plot_controls plot_view; // --title and the axes' spans of the line plot

    bool synthesis() const { return command == command_id::synthesize; }
    bool sparams() const { return command == command_id::sparams; }
    bool classic() const { return options.chosen(model_choices()).value == line_model::classic; }
};

// The words and the numeric inputs.
std::optional<run_failure> read_line_run(line_run& r);

// The rest, once the inputs are read; the classic model's ignored options join the notes.
std::optional<run_failure> check_line_run(line_run& r);

// The first option given that --stackup refuses (the option table says which).
std::optional<run_failure> stackup_refusal(const line_run& r);

// The field solver's own options, as field_solver_settings reads them.
field_solver_words field_words(const command_options& options);

// "a,b,c" as its items.
std::vector<std::string> comma_list(const std::string& text);

} // namespace mline
