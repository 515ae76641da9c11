/*
 * Turns the arguments of one Python call into checked engine inputs and settings. make_run drives
 * the work in a fixed order: numbers, materials, settings, line, then field solver, with each step
 * reading what earlier ones left in the shared py_run. A refused value ends the run with an
 * exception, while doubtful ones only add to the notes. The name functions translate between
 * engine, option and Python spellings, and refuse passes its text through them, so the checks can
 * word messages in engine terms.
 */
#include "run_request.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/classic.hpp"
#include "engine/inputs/input_checks.hpp"
#include "engine/inputs/input_warnings.hpp"
#include "engine/inputs/line_checks.hpp"
#include "engine/inputs/material_inputs.hpp"
#include "engine/inputs/number_text.hpp"
#include "engine/inputs/sweep.hpp"
#include "engine/synthesis_goals.hpp"
#include "lines/line_family.hpp"
#include "tools/mline/cli/choices.hpp"
#include "tools/mline/cli/field_solver_options.hpp"
#include "tools/mline/cli/option_table.hpp"
#include "tools/mline/files/user_materials.hpp"

namespace mline::python {

namespace {

// Callers may use "{w}" or "--mask-t" in the message, as both are reworded here. It never returns,
// so code after a refusal can rely on the condition it tested.
[[noreturn]] void refuse(std::string_view message) {
    throw std::invalid_argument(in_python_words(message));
}

void refuse_if(const std::optional<std::string>& why) {
    if (why) refuse(*why);
}

void refuse_if(const std::optional<run_failure>& f) {
    if (f) refuse(f->message);
}

// The value of a word argument, or the table's default.
template <class V>
V chosen(const py_request& r, const std::string& name, const choice_table<V>& table) {
    // Only an absent word takes the default; a word that is present but empty is still looked up
    // in the table.
    const auto w = r.words.find(name);
    if (w == r.words.end()) return table[table.default_index].value;
    auto found = table.find(w->second);
    if (auto* e = std::get_if<parse_error>(&found)) refuse(e->message);
    return table[std::get<std::size_t>(found)].value;
}

// The fallback stands in for an absent word only; an empty one comes back empty.
std::string word(const py_request& r, const std::string& name, std::string fallback = {}) {
    const auto w = r.words.find(name);
    return w == r.words.end() ? fallback : w->second;
}

void read_inputs(const py_request& r, run_inputs& in, std::vector<std::string>& notes) {
    // Every input starts with its fallback as a single value, so one the caller leaves out still
    // has something to read.
    for (std::size_t k = 0; k < input_count; ++k)
        in.values[k] = {traits_of(static_cast<input_id>(k)).fallback};
    // Keeps each input in the order once. A name that came twice would overwrite its values but
    // hold its first place.
    std::array<bool, input_count> placed{};
    for (const auto& [name, given] : r.inputs) {
        const auto i = input_of_python_name(name);
        // Thrown directly, not through refuse, because this must reach the caller as
        // wrong_argument and not as std::invalid_argument. An unknown name and one the command
        // does not take get the same answer.
        if (!i || !takes_input(r.command, *i))
            throw wrong_argument(std::string(command_names[static_cast<unsigned>(r.command)]) +
                                 "() got an unexpected keyword argument '" + name + "'");
        const auto k = static_cast<std::size_t>(*i);
        const input_traits& t = traits_of(*i);
        // Must come before the text below falls back to values.front().
        if (given.values.empty()) refuse(name + ": no values");
        for (double x : given.values)
            if (const char* need = broken_rule(t.rule, x)) {
                std::string msg = name + " " + given.text + ": " + t.what + " " + need;
                // With several values the text covers the whole list, so the value that broke the
                // rule is added in parentheses.
                if (given.values.size() > 1) msg += " (" + shortest(x) + ")";
                refuse(msg);
            }
        if (auto w = implausible_value_warning(name, given.text, given.values)) notes.push_back(*w);
        in.values[k] = given.values;
        in.texts[k] = given.text.empty() ? shortest(given.values.front()) : given.text;
        if (!placed[k]) in.order.push_back(*i);
        placed[k] = true;
    }
    // Inputs not given follow by id, so the order ends up holding every input exactly once. Given
    // length and then phase, it starts with len, phase and goes on with the rest.
    for (std::size_t k = 0; k < input_count; ++k)
        if (!placed[k]) in.order.push_back(static_cast<input_id>(k));
}

// Needs run.settings.model to be set already, since the model decides how the dielectric is
// chosen.
void apply_material_words(const py_request& r, py_run& run) {
    const std::string preset = word(r, "substrate");
    // Declared at function level because apply_materials gets its address and material.preset is
    // read after that call. It stays empty, and nothing is loaded, when no substrate is named.
    std::vector<substrate> presets;
    if (!preset.empty()) {
        auto loaded = load_substrates();
        if (auto* e = std::get_if<parse_error>(&loaded)) refuse(e->message);
        presets = std::get<std::vector<substrate>>(std::move(loaded));
    }
    // The classic model fixes the dielectric at constant; the word is looked up only for other
    // models.
    const bool classic = run.settings.model == line_model::classic;
    const dielectric_model dielectric =
        classic ? dielectric_model::constant : chosen(r, "dielectric", dielectric_choices());
    material_choice material;
    // When er is among the quantities to solve for, apply_materials is told so.
    const std::vector<std::string> solved = solve_names(word(r, "solve"));
    const bool er_solved = std::find(solved.begin(), solved.end(), "er") != solved.end();
    refuse_if(apply_materials({preset, word(r, "metal"), dielectric, &presets, er_solved}, run.in,
                              material));
    run.settings.metal = material.metal;
    if (material.preset) run.settings.substrate = material.preset->name;
}

void read_settings(const py_request& r, run_settings& s) {
    s.options.dispersion = chosen(r, "dispersion", dispersion_choices());
    s.roughness = chosen(r, "roughness", roughness_choices());
    s.mixed_mode = r.mixed_mode;
    s.model = chosen(r, "model", model_choices());
    s.format = output_format::json;
    s.complex_zc = chosen(r, "zc", zc_choices()) == zc_kind::complex;
    s.touchstone = chosen(r, "touchstone", touchstone_choices());
    // Set only when given, so that run_settings keeps its own initial version otherwise, not the
    // choice table's default.
    if (r.words.count("touchstone_version"))
        s.touchstone_file_version = chosen(r, "touchstone_version", touchstone_version_choices());
    s.spell = python_spelling;
    s.threads = r.threads;
}

} // namespace

// The option table decides, through its number rows. The cast needs py_command and command_id to
// agree in value for the same command.
bool takes_input(py_command c, input_id i) {
    for (const option_row& row : option_table())
        if (row.kind == value_kind::number && row.input == i &&
            takes(row.commands, static_cast<command_id>(c)))
            return true;
    return false;
}

std::string python_name(input_id i) {
    if (i == input_id::len) return "length";
    std::string name = traits_of(i).name;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

// Tries python_name on each id, so the two cannot drift apart: the len input answers to "length".
std::optional<input_id> input_of_python_name(std::string_view name) {
    for (std::size_t k = 0; k < input_count; ++k)
        if (python_name(static_cast<input_id>(k)) == name) return static_cast<input_id>(k);
    return std::nullopt;
}

// Tries the Python name, then the engine's input name, then the long options. "mask-t" fails the
// first and matches the second, giving "mask_t"; a name found nowhere gives an empty string.
std::string python_spelling(std::string_view name) {
    if (auto i = input_of_python_name(name)) return python_name(*i);
    for (std::size_t k = 0; k < input_count; ++k)
        if (traits_of(static_cast<input_id>(k)).name == name)
            return python_name(static_cast<input_id>(k));
    const std::string option = "--" + std::string(name);
    for (const option_row& row : option_table())
        if (long_name(row) == option) {
            std::string word(name);
            for (char& c : word)
                if (c == '-') c = '_';
            return word;
        }
    return "";
}

std::string in_python_words(std::string_view model_text) {
    // The engine names inputs in braces ("{w}"); what it spells as options is read too.
    const std::string braced = lines::spell_inputs(model_text, python_spelling);
    const std::string_view text = braced;
    std::string out;
    for (std::size_t k = 0; k < text.size();) {
        // An option counts only at the start or after a space, parenthesis, comma or quote, and
        // with a lowercase letter next. In "a--b" the hyphens stay as they are. The length test
        // comes before text[k + 2] is read.
        const bool option = text.compare(k, 2, "--") == 0 && k + 2 < text.size() &&
                            text[k + 2] >= 'a' && text[k + 2] <= 'z' &&
                            (k == 0 || text[k - 1] == ' ' || text[k - 1] == '(' ||
                             text[k - 1] == ',' || text[k - 1] == '\'');
        if (!option) {
            out += text[k++];
            continue;
        }
        std::size_t end = k + 2;
        // Takes lowercase letters, digits and hyphens. For "--mask-t 0.2mm" it stops at the space
        // with end = 8, and the name becomes "mask_t".
        while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') ||
                                     (text[end] >= '0' && text[end] <= '9') || text[end] == '-'))
            ++end;
        const std::string option_text(text.substr(k, end - k));
        std::string name = option_text.substr(2);
        // Inputs go through python_name so that "--len" becomes "length"; other options just lose
        // the dashes and swap hyphens for underscores.
        for (std::size_t i = 0; i < input_count; ++i)
            if (option_text == "--" + std::string(traits_of(static_cast<input_id>(i)).name))
                name = python_name(static_cast<input_id>(i));
        for (char& c : name)
            if (c == '-') c = '_';
        out += name;
        k = end;
    }
    return out;
}

std::vector<double> parse_values(const std::string& name, const std::string& text) {
    const auto i = input_of_python_name(name);
    if (!i) throw std::invalid_argument(name + ": not an input of the line tool");
    if (text.empty()) refuse(name + ": missing value");
    quantity_kind kind = traits_of(*i).kind;
    // Phase can be written in two kinds of unit, so its text picks the kind before parsing.
    if (*i == input_id::phase && is_angle_text(text)) kind = quantity_kind::angle;
    // Named in braces so that refuse can turn it into the Python name if the parser quotes it.
    const std::string option = "{" + std::string(traits_of(*i).name) + "}";
    auto parsed = parse_sweep(text, kind, {option});
    if (auto* e = std::get_if<parse_error>(&parsed)) refuse(name + " " + text + ": " + e->message);
    return std::get<sweep_values>(parsed).values;
}

void make_run(const py_request& r, py_run& run) {
    const bool sparams = r.command == py_command::sparams;
    const bool synthesis = r.command == py_command::synthesize;
    read_inputs(r, run.in, run.notes);
    // Set ahead of read_settings, which assigns the same value again, because apply_material_words
    // reads it.
    run.settings.model = chosen(r, "model", model_choices());
    apply_material_words(r, run);
    if (!sparams) refuse_if(check_phase(run.in));
    if (run.settings.model != line_model::classic)
        refuse_if(check_roughness(chosen(r, "roughness", roughness_choices()), run.in, run.notes));
    read_settings(r, run.settings);
    // The presence of the word is refused, even if it is empty.
    if (!synthesis && r.words.count("solve")) refuse("solve: only for synthesize");
    const line_words words{word(r, "line", "microstrip"), word(r, "solver", "closed"),
                           word(r, "conductor_loss"), word(r, "solve")};
    const command_kind kind = synthesis ? command_kind::synthesize
                              : sparams ? command_kind::sparams
                                        : command_kind::analyze;
    refuse_if(check_line(words, run.in, kind, run.settings));
    // Accuracy stays unset when absent, which keeps "not given" distinct from an empty word.
    field_solver_words field;
    if (r.words.count("accuracy")) field.accuracy = word(r, "accuracy");
    field.dispersion_given = r.words.count("dispersion") > 0;
    refuse_if(field_solver_settings(field, run.in, run.settings));
    // With a single combination there are no points to share out, so the solver gets the threads.
    // With more, its count is left alone here.
    if (run.in.combination_count() == 1) run.settings.field.solver.threads = run.settings.threads;
    // Keep this after check_line: settings.line is dereferenced without a null test.
    if (sparams && run.settings.mixed_mode && !run.settings.line->coupled)
        refuse("mixed_mode: only for a coupled line");
    if (run.settings.model == line_model::classic)
        if (auto refusal = classic_value_refusal(run.in)) refuse(refusal->message);
}

} // namespace mline::python
