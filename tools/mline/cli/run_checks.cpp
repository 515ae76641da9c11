#include "tools/mline/cli/run_checks.hpp"
#include "tools/mline/cli/option_table.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>

#include "engine/classic.hpp"
#include "engine/inputs/input_checks.hpp"
#include "engine/inputs/input_warnings.hpp"
#include "engine/inputs/line_checks.hpp"
#include "engine/inputs/material_inputs.hpp"
#include "engine/inputs/nearest_name.hpp"
#include "tools/mline/cli/input_reading.hpp"
#include "tools/mline/cli/option_spelling.hpp"
#include "tools/mline/cli/signoff_options.hpp"
#include "tools/mline/commands/commands.hpp"
#include "tools/mline/commands/thread_count.hpp"
#include "tools/mline/files/user_materials.hpp"
#include "tools/mline/output/table_view.hpp"
#include "tools/mline/plots/plot_sparams.hpp"

namespace mline {

namespace {

using step = std::optional<run_failure> (*)(line_run&);

std::optional<run_failure> first_failure(line_run& r, std::initializer_list<step> steps) {
    for (step s : steps)
        if (auto f = s(r)) return f;
    return std::nullopt;
}

std::optional<run_failure> refused(const std::optional<std::string>& why) {
    if (why) return bad_input(*why);
    return std::nullopt;
}

// The solvers of --solver, a list like a numeric option's: "closed,field".
std::vector<std::string> solver_words(const command_options& o) {
    return o.given("--solver") ? comma_list(o.text("--solver")) : std::vector<std::string>{};
}

// Every word given names one of its choices, checked in the order of the choice tables;
// --solver may name each solver once.
std::optional<run_failure> check_words(line_run& r) {
    for (const choice_list* t : all_choice_lists()) {
        const std::string name(t->option);
        if (!r.options.given(name)) continue;
        std::vector<std::string> words = {r.options.text(name)};
        if (t == &solver_choices()) words = solver_words(r.options);
        std::vector<std::size_t> seen;
        for (const std::string& w : words) {
            const auto found = t->find(w);
            if (auto* e = std::get_if<parse_error>(&found)) return bad_input(e->message);
            const std::size_t i = std::get<std::size_t>(found);
            if (std::find(seen.begin(), seen.end(), i) != seen.end())
                return bad_input(name + " " + r.options.text(name) + ": " + w + " twice");
            seen.push_back(i);
        }
    }
    return std::nullopt;
}

// The solver of the run's checks: the field solver when the list has it (its additions and
// accuracy are checked as for it alone).
std::string checked_solver(const command_options& o) {
    std::string solver = "closed";
    for (const std::string& w : solver_words(o)) {
        const auto found = solver_choices().find(w);
        if (const auto* i = std::get_if<std::size_t>(&found))
            if (solver_choices()[*i].value == solver_kind::field) solver = "field";
    }
    return solver;
}

std::optional<run_failure> read_numbers(line_run& r) {
    if (r.options.given("--units"))
        r.bare_length = find_length_unit(r.options.chosen(units_choices()).value);
    return read_inputs(r.options, r.command, r.bare_length, r.in, r.notes);
}

std::optional<run_failure> check_length(line_run& r) {
    return refused(length_as_phase(r.in, r.sparams()));
}

std::optional<run_failure> apply_material_options(line_run& r);

std::optional<run_failure> check_phase_step(line_run& r) {
    return r.sparams() ? std::nullopt : refused(check_phase(r.in));
}

std::optional<run_failure> check_roughness_step(line_run& r) {
    if (r.classic()) return std::nullopt;
    return refused(check_roughness(r.options.chosen(roughness_choices()).value, r.in, r.notes));
}

// The settings that the word options and the outputs name.
std::optional<run_failure> read_settings(line_run& r) {
    const command_options& o = r.options;
    run_settings& s = r.settings;
    s.options.dispersion = o.chosen(dispersion_choices()).value;
    s.roughness = o.chosen(roughness_choices()).value;
    s.mixed_mode = o.flag("--mixed-mode");
    s.model = o.chosen(model_choices()).value;
    s.format = o.chosen(format_choices()).value;
    s.complex_zc = o.chosen(zc_choices()).value == zc_kind::complex;
    s.touchstone = o.chosen(touchstone_choices()).value;
    if (o.given("--touchstone-version"))
        s.touchstone_file_version = o.chosen(touchstone_version_choices()).value;
    s.shown_length = r.bare_length;
    // Board units: lengths in mil or in show the losses and delays per inch.
    const bool inches =
        s.shown_length && (s.shown_length->name == "mil" || s.shown_length->name == "in");
    s.shown_loss = o.given("--loss-unit") ? o.chosen(loss_unit_choices()).value
                   : inches               ? "dB/in"
                                          : "";
    s.shown_delay = o.given("--delay-unit") ? o.chosen(delay_unit_choices()).value
                    : inches                ? "ps/in"
                                            : "";
    s.spell = option_spelling;
    s.threads =
        o.given("--threads") ? static_cast<unsigned>(o.count("--threads")) : default_thread_count();
    if (o.given("--dpi")) s.png_dpi = static_cast<int>(o.count("--dpi"));
    if (o.given("--min-feature")) {
        const std::string& text = o.text("--min-feature");
        auto v = read_quantity(text, quantity_kind::length, r.bare_length);
        if (auto* e = std::get_if<parse_error>(&v))
            return bad_input("--min-feature " + text + ": " + e->message);
        s.min_feature_m = std::get<quantity_value>(v).value;
        if (!(s.min_feature_m >= 0))
            return bad_input("--min-feature " + text + ": must be zero or more");
    }
    const std::string& columns = o.text("--columns");
    if (!columns.empty()) s.columns = comma_list(columns);
    const std::string& plot = o.text("--plot");
    const std::string& y = o.text("--y");
    if (!r.sparams() && !plot.empty())
        s.plot_keys = comma_list(!y.empty() ? y : r.synthesis() ? "w_m" : "z0_ohm");
    else if (!y.empty() && plot.empty())
        return bad_input("--y " + y + ": needs --plot");
    return std::nullopt;
}

std::optional<run_failure> check_line_step(line_run& r) {
    const command_options& o = r.options;
    const line_words words{o.text("--line"), checked_solver(o),
                           o.given("--conductor-loss")
                               ? std::string(o.chosen(conductor_loss_choices()).name)
                               : std::string(),
                           r.synthesis() ? o.text("--solve") : std::string()};
    const command_kind kind = r.synthesis() ? command_kind::synthesize
                              : r.sparams() ? command_kind::sparams
                                            : command_kind::analyze;
    return check_line(words, r.in, kind, r.settings);
}

std::optional<run_failure> check_field_step(line_run& r) {
    const lines::model_options closed_options = r.settings.options;
    if (auto f = field_solver_settings(field_words(r.options), r.in, r.settings)) return f;
    const std::vector<std::string> words = solver_words(r.options);
    if (words.size() < 2) return std::nullopt;
    // A list: each solver's rows in turn, each with its own model options.
    const std::string list = "--solver " + r.options.text("--solver");
    if (r.sparams()) return bad_input(list + ": sparams takes one solver (a file is one network)");
    if (!r.options.text("--plot").empty()) return bad_input(list + ": --plot takes one solver");
    if (r.classic()) return bad_input(list + ": not with --model classic");
    for (input_id i : field_inputs)
        if (r.in.given(i) || has(r.settings.synthesis.solves, i))
            return bad_input(option_name(i) + ": not with " + list +
                             " (the closed forms cannot hold it)");
    for (const std::string& w : words) {
        const auto found = solver_choices().find(w);
        const solver_kind k = solver_choices()[std::get<std::size_t>(found)].value;
        r.settings.solver_list.push_back(
            {k, k == solver_kind::field ? r.settings.options : closed_options});
    }
    return std::nullopt;
}

std::optional<run_failure> check_picture(line_run& r) {
    const std::string& picture = r.options.text("--picture");
    if (picture.empty()) return std::nullopt;
    if (r.settings.solver != solver_kind::field)
        return run_failure{"--picture: needs --solver field or --stackup", 2};
    plot_file_kind kind = plot_file_kind::svg;
    return check_plot_file_name("--picture", picture, kind);
}

std::optional<run_failure> check_rows(line_run& r) {
    if (auto f = check_row_count(r.in, r.options.given("--max-rows") ? r.options.count("--max-rows")
                                                                     : default_max_rows))
        return f;
    // A run of one point fills the field solver's matrices on the run's threads; a longer
    // run spreads its rows over them instead.
    if (r.in.combination_count() == 1) r.settings.field.solver.threads = r.settings.threads;
    return std::nullopt;
}

std::optional<run_failure> check_mixed_mode(line_run& r) {
    if (r.sparams() && r.settings.mixed_mode && !r.settings.line->coupled)
        return bad_input("--mixed-mode: only for a coupled line");
    return std::nullopt;
}

std::optional<run_failure> check_signoff_step(line_run& r) {
    if (r.sparams()) return std::nullopt;
    if (auto f = read_signoff(r.options, r.in, r.synthesis(), r.bare_length, r.settings)) return f;
    if (r.settings.solver_list.size() > 1 && r.settings.signoff.active())
        return bad_input("--solver " + r.options.text("--solver") +
                         ": not with --tolerance, --monte-carlo or --limit");
    return std::nullopt;
}

std::optional<run_failure> check_table_outputs(line_run& r) {
    if (r.sparams()) return std::nullopt;
    run_settings& s = r.settings;
    // A pair has no single Z0: its plot shows the two modes' impedances.
    if (!r.synthesis() && r.options.text("--y").empty() && !s.plot_keys.empty() && s.line->coupled)
        s.plot_keys = {"z_even_ohm", "z_odd_ohm"};
    // A sign-off run's plot is the Monte Carlo histogram of one key (read_signoff checks it).
    const bool signoff = r.options.given("--tolerance") || r.options.given("--limit") ||
                         r.options.given("--monte-carlo");
    if (!signoff)
        if (auto f = check_plot_request(r.in, s, r.synthesis())) return f;
    return check_columns_request(s, r.synthesis());
}

// --title, --x-range, --y-range and --y2-range: for the line plot of --plot.
std::optional<run_failure> read_plot_controls(line_run& r) {
    const command_options& o = r.options;
    const bool plotting = !o.text("--plot").empty();
    for (const char* name : {"--title", "--x-range", "--y-range", "--y2-range"})
        if (o.given(name) && !plotting) return bad_input(std::string(name) + ": needs --plot");
    if (o.given("--title")) r.plot_view.title = o.text("--title");
    // sparams --y: which curves to draw, of the line's two-port or of a pair's four-port and
    // its mixed modes.
    if (r.sparams() && !o.text("--y").empty()) {
        const bool pair = r.settings.line->coupled;
        std::vector<std::string> known;
        std::string listed;
        const std::span<const sparams_curve> curves = sparams_curves(pair);
        for (std::size_t k = 0; k < curves.size(); ++k) {
            listed += k == 0 ? "" : k + 1 == curves.size() ? " and " : ", ";
            listed += curves[k].key;
            known.emplace_back(curves[k].key);
        }
        for (const std::string& t : comma_list(o.text("--y"))) {
            const std::string key = lower_case(t);
            if (pair && key.size() == 5 && (key.starts_with("sdc") || key.starts_with("scd")))
                return bad_input(
                    "--y " + t +
                    ": a symmetric pair converts no mode, so its Sdc and Scd are zero");
            if (std::find(known.begin(), known.end(), key) == known.end())
                return bad_input("--y " + t + ": sparams draws " + listed + did_you_mean(t, known));
            r.plot_view.traces.push_back(key);
        }
    }
    std::optional<value_range>* spans[] = {&r.plot_view.x, &r.plot_view.y, &r.plot_view.y2};
    const char* names[] = {"--x-range", "--y-range", "--y2-range"};
    for (int k = 0; k < 3; ++k) {
        if (!o.given(names[k])) continue;
        auto v = read_range(names[k], o.text(names[k]));
        if (auto* f = std::get_if<run_failure>(&v)) return *f;
        *spans[k] = std::get<value_range>(v);
    }
    return std::nullopt;
}

std::optional<run_failure> check_plot_files(line_run& r) {
    if (auto f = read_plot_controls(r)) return f;
    const std::string& plot = r.options.text("--plot");
    const std::string& smith = r.options.text("--smith");
    if (!plot.empty())
        if (auto f = check_plot_file_name("--plot", plot, r.plot_kind)) return f;
    if (!smith.empty()) return check_plot_file_name("--smith", smith, r.smith_kind);
    return std::nullopt;
}

// Every option given, as written, for the warnings of the classic model.
std::vector<std::pair<std::string, std::string>> given_options(const line_run& r) {
    std::vector<std::pair<std::string, std::string>> given;
    for (std::size_t k = 0; k < input_count; ++k) {
        const auto i = static_cast<input_id>(k);
        const CLI::Option* o = r.options.option(i, r.command);
        if (o && o->count() > 0) given.emplace_back(braced_name(i), r.options.text(i));
    }
    for (const choice_list* t : all_choice_lists())
        if (r.options.given(std::string(t->option)))
            given.emplace_back(braced_option(t->option), r.options.text(std::string(t->option)));
    if (!r.options.text("--metal").empty())
        given.emplace_back("{metal}", r.options.text("--metal"));
    return given;
}

std::optional<run_failure> check_classic(line_run& r) {
    if (!r.classic()) return std::nullopt;
    if (auto refusal = classic_value_refusal(r.in))
        return run_failure{refusal->message, refusal->status};
    for (const std::string& w : classic_ignored_warnings(given_options(r)))
        r.notes.push_back(w);
    return std::nullopt;
}

std::optional<run_failure> apply_material_options(line_run& r) {
    const std::string& preset = r.options.text("--substrate");
    std::variant<std::vector<substrate>, parse_error> presets = std::vector<substrate>{};
    if (!preset.empty()) presets = load_substrates();
    if (auto* e = std::get_if<parse_error>(&presets)) return bad_input(e->message);
    const dielectric_model dielectric =
        r.classic() ? dielectric_model::constant : r.options.chosen(dielectric_choices()).value;
    material_choice material;
    const std::vector<std::string> solved =
        solve_names(r.synthesis() ? r.options.text("--solve") : std::string());
    const bool er_solved = std::find(solved.begin(), solved.end(), "er") != solved.end();
    if (auto e = apply_materials({preset, r.options.text("--metal"), dielectric,
                                  &std::get<std::vector<substrate>>(presets), er_solved},
                                 r.in, material))
        return bad_input(in_option_words(*e));
    r.settings.metal = material.metal;
    if (material.preset) r.settings.substrate = material.preset->name;
    return std::nullopt;
}

} // namespace

std::optional<run_failure> read_line_run(line_run& r) {
    return first_failure(r, {check_words, read_numbers});
}

std::optional<run_failure> check_line_run(line_run& r) {
    return first_failure(r, {check_length, apply_material_options, check_phase_step,
                             check_roughness_step, read_settings, check_line_step, check_field_step,
                             check_picture, check_rows, check_mixed_mode, check_table_outputs,
                             check_signoff_step, check_plot_files, check_classic});
}

std::optional<run_failure> stackup_refusal(const line_run& r) {
    for (std::size_t k = 0; k < input_count; ++k) {
        const auto i = static_cast<input_id>(k);
        if (!r.in.given(i)) continue;
        for (const option_row& row : option_table())
            if (row.input == i && takes(row.commands, r.command) &&
                row.stackup == with_stackup::refused)
                return run_failure{option_name(i) +
                                       ": not an option with --stackup (the file gives the "
                                       "cross-section)",
                                   2};
    }
    for (const option_row& row : option_table()) {
        if (row.kind == value_kind::number || !takes(row.commands, r.command) ||
            row.stackup != with_stackup::refused)
            continue;
        const CLI::Option* o = r.options.command(r.command).get_option_no_throw(long_name(row));
        if (o && o->count() > 0)
            return run_failure{long_name(row) + ": not an option with --stackup", 2};
    }
    return std::nullopt;
}

field_solver_words field_words(const command_options& options) {
    field_solver_words w;
    if (options.given("--accuracy")) w.accuracy = options.text("--accuracy");
    w.dispersion_given = options.given("--dispersion");
    return w;
}

std::vector<std::string> comma_list(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

} // namespace mline
